#pragma once

#include <cstdint>
#include <string>

namespace bw {

class Player; // the audio thread and its device, in player/

// What plays and what row 3 says about it.
struct Playing {
    Player* player = nullptr; // none: nothing can play
    bool on = false;          // while on, the player follows the cursor
    int16_t file = 0;         // the table entry asked for, 0 for none
    uint64_t request = 0;     // the player's number for that ask
    std::string status;       // "Playing 1:23 / 4:56", "No sound: ...", or empty
};

} // namespace bw

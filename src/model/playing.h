#pragma once

#include <cstdint>
#include <string>

namespace bw {

// What the player last said of the ask it took up.
struct PlayerStatus {
    enum State { idle, loading, playing, ended, failed };
    State state = idle;
    uint64_t request = 0;              // the ask this state answers
    std::string reason;                // when failed
    double position = 0, duration = 0; // seconds
};

// What plays and what row 3 says about it.
struct Playing {
    bool on = false;      // while on, the player follows the cursor
    int32_t file = 0;     // the list row asked for, 0 for none
    uint64_t request = 0; // the player's number for that ask
    std::string status;   // "Playing 1:23 / 4:56", "No sound: ...", or empty
};

} // namespace bw

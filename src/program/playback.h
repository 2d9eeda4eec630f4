#pragma once

#include <cstdint>
#include <string>

#include "model/playing.h"

namespace bw {

// The player as the screens and the batch see it: they ask through this alone, so none of them
// links the player.
class Playback {
  public:
    // Plays the file (with `member`, the module packed in it) from its start in place of
    // whatever plays; answers the ask's number, which status() names once it is taken up.
    virtual uint64_t play(const std::string& path, const std::string& member) = 0;
    virtual void stop() = 0;
    // Stops, and returns once nothing plays and the module is let go.
    virtual void stopAndWait() = 0;
    virtual PlayerStatus status() const = 0;

  protected:
    virtual ~Playback() = default;
};

} // namespace bw

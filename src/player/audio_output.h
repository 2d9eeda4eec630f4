#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/fault.h"

namespace bw {

// Where the player sends its samples: 16-bit signed stereo, interleaved. Only the audio thread
// calls it. Every failure comes back as a short reason for "No sound: REASON".
class AudioOutput {
  public:
    virtual ~AudioOutput() = default;

    // No fault when the device is open.
    virtual Fault open() = 0;
    virtual int rate() const = 0;
    // How many frames one write should carry: small enough for a quick answer to a move.
    virtual std::size_t periodFrames() const = 0;
    // Blocks until the device has taken the frames.
    virtual Fault write(const int16_t* stereo, std::size_t frames) = 0;
    // Drops what is queued and not yet heard, so the next file starts at once.
    virtual void discard() = 0;
    // Lets what is queued play out.
    virtual void drain() = 0;
    virtual void close() = 0;
};

} // namespace bw

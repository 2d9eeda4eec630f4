#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/screen.h"

namespace bw {

// The one thing that talks to a real (or scripted) terminal. A key stroke arrives as the bytes
// the PC keyboard gives: one character byte, or 0 followed by the key's scan code.
class Terminal {
  public:
    virtual ~Terminal() = default;

    // Takes the terminal over; called when the first cycle clears the screen.
    virtual void start() {}
    virtual void present(const Screen& screen) = 0;
    virtual std::vector<uint8_t> readStroke() = 0;
    virtual bool strokeWaiting() = 0;
    // Waits at most `waitMs` for a stroke; true when one is waiting. One that cannot wait
    // says true, and the read that follows blocks.
    virtual bool strokeWithin(int /*waitMs*/) { return true; }
    virtual void bell() = 0;
    // Hands the terminal back in its normal mode while a child program runs.
    virtual void suspend() {}
    virtual void resume() {}
    // While suspended: a line on the normal screen below what the child printed, in a visible
    // colour, and a wait for one whole key stroke there.
    virtual void suspendedMessage(std::string_view line) = 0;
    virtual void waitSuspendedKey() = 0;
    // Gives the terminal back to the shell for good.
    virtual void shutdown() {}
};

} // namespace bw

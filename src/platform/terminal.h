#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/screen.h"
#include "platform/stroke.h"

namespace bw {

// The one thing that talks to a real (or scripted) terminal. A key stroke arrives as the bytes
// the PC keyboard gives: one character byte, or 0 followed by the key's scan code; a paste and
// a mouse report arrive as strokes of their own kind.
class Terminal {
  public:
    virtual ~Terminal() = default;

    // Takes the terminal over; called when the first cycle clears the screen.
    virtual void start() {}
    virtual void present(const Screen& screen) = 0;
    virtual Stroke readStroke() = 0;
    virtual bool strokeWaiting() = 0;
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

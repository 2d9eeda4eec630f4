#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/screen.h"
#include "platform/stroke.h"

namespace bw {

// What the console needs of a terminal, real or scripted: a place to present the screen model,
// strokes (a key as the bytes the PC keyboard gives: one character byte, or 0 followed by the
// key's scan code; a paste or a mouse report as a stroke of its own kind), the bell, and
// handing the terminal back around a child program.
class Terminal {
  public:
    virtual ~Terminal() = default;

    // Takes the terminal over; called when the first cycle clears the screen.
    virtual void start() {}
    virtual void present(const Screen& screen) = 0;
    virtual Stroke readStroke() = 0;
    virtual bool strokeWaiting() = 0;
    // Waits at most `waitMs` for a stroke; true when one is waiting. One that cannot wait
    // says true, and the read that follows blocks.
    virtual bool strokeWithin(int /*waitMs*/) { return true; }
    virtual void bell() = 0;
    // Hands the terminal back in its normal mode while a child program runs; after resume the
    // next present draws everything.
    virtual void suspend() {}
    virtual void resume() {}
    // While suspended: a line on the normal screen below what the child printed, in a visible
    // colour, and a wait for one whole key stroke there.
    virtual void suspendedMessage(std::string_view line) = 0;
    virtual void waitSuspendedKey() = 0;
    // While suspended: whether a whole key stroke has been typed (it is taken); never waits.
    virtual bool suspendedKeyTyped() { return false; }
    // Gives the terminal back to the shell for good.
    virtual void shutdown() {}
};

} // namespace bw

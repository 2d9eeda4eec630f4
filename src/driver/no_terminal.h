#pragma once

#include "platform/terminal.h"

namespace bw {

// The terminal of a run that prints and ends without drawing a screen: nothing is shown and no
// key is ever read.
class NoTerminal final : public Terminal {
  public:
    void present(const Screen&) override {}
    Stroke readStroke() override { return {}; }
    bool strokeWaiting() override { return false; }
    void bell() override {}
    void suspendedMessage(std::string_view) override {}
    void waitSuspendedKey() override {}
};

} // namespace bw

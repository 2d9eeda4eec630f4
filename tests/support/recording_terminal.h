#pragma once

#include <vector>

#include "support/scripted_terminal.h"

namespace bw::test {

// A scripted terminal that keeps the screen as it was at each key read, so a test can look
// at the screen at any point of a whole run.
class RecordingTerminal : public ScriptedTerminal {
  public:
    Stroke readStroke() override {
        seen.push_back(shown);
        return ScriptedTerminal::readStroke();
    }
    // Where the screen will be kept when the next stroke added to the script is read.
    std::size_t mark() const { return seen.size() + strokes.size(); }

    std::vector<Screen> seen;
};

} // namespace bw::test

/*
 * Shows messages on the normal screen; the console must be suspended before waitOnNormalScreen,
 * while the other two suspend and resume it themselves.
 */
#include "output/normal_screen.h"

namespace bw {

void waitOnNormalScreen(Program& p, const std::string& line) {
    p.console.suspendedMessage(line);
    p.console.suspendedMessage(pressAnyKey);
    p.console.waitSuspendedKey();
}

void noticeOnNormalScreen(Program& p, const std::string& line) {
    p.console.suspendTerminal();
    waitOnNormalScreen(p, line);
    p.console.resumeTerminal();
}

void leaveOnNormalScreen(Program& p, const std::vector<std::string>& lines) {
    // With nothing to say, the terminal is not switched.
    if (lines.empty()) return;
    p.console.suspendTerminal();
    for (const auto& line : lines) p.console.suspendedMessage(line);
    p.console.resumeTerminal();
}

} // namespace bw

#include "output/normal_screen.h"

namespace bw {

void waitOnNormalScreen(Program& p, const std::string& line) {
    Terminal& terminal = p.console.terminal();
    terminal.suspendedMessage(line);
    terminal.suspendedMessage(pressAnyKey);
    terminal.waitSuspendedKey();
}

void noticeOnNormalScreen(Program& p, const std::string& line) {
    Terminal& terminal = p.console.terminal();
    terminal.suspend();
    waitOnNormalScreen(p, line);
    terminal.resume();
}

void leaveOnNormalScreen(Program& p, const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    Terminal& terminal = p.console.terminal();
    terminal.suspend();
    for (const auto& line : lines) terminal.suspendedMessage(line);
    terminal.resume();
}

} // namespace bw

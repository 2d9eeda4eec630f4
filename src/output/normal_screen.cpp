/*
 * Shows lines on the normal screen, outside the program's own. Suspending and resuming come in
 * pairs here, except in waitOnNormalScreen, whose caller must have suspended the terminal already.
 */
#include "output/normal_screen.h"

#include <chrono>

#include "platform/stop_signal.h"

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
    if (lines.empty()) return;
    p.console.suspendTerminal();
    for (const auto& line : lines) p.console.suspendedMessage(line);
    p.console.resumeTerminal();
}

std::function<bool()> checkAbandoned(Program& p) {
    using Clock = std::chrono::steady_clock;
    // `asked` lives in the closure between calls, and `p` is held by reference, so it must outlive
    // the check.
    return [&p, asked = Clock::time_point{}]() mutable {
        if (pendingStopSignal() != 0) return true;
        const Clock::time_point now = Clock::now();
        // Asked at 0 ms, a call at 5 ms returns false without asking and one at 21 ms asks again.
        if (now - asked < std::chrono::milliseconds(20)) return false;
        asked = now;
        return p.console.suspendedKeyTyped();
    };
}

} // namespace bw

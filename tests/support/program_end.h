#pragma once

#include <optional>

#include "driver/driver.h"
#include "driver/exit_screen.h"
#include "platform/program_exit.h"
#include "support/scripted_terminal.h"

namespace bw::test {

// Runs one operation as the driver would: a request for the exit screen shows it. The
// ProgramExit the program ended with, or none when the operation returned.
template <typename F> std::optional<ProgramExit> endOf(Program& p, F&& run) {
    try {
        try {
            run();
        } catch (const ExitScreenRequest&) {
            showExitScreen(p);
        }
    } catch (const ProgramExit& e) {
        return e;
    }
    return std::nullopt;
}

// Runs cycles as the program does until it ends or the key script runs out; the ProgramExit
// when it ended.
inline std::optional<ProgramExit> runUntilScriptEnds(Program& p) {
    try {
        runCycles(p);
    } catch (const ProgramExit& e) {
        return e;
    } catch (const ScriptEnded&) {
    }
    return std::nullopt;
}

} // namespace bw::test

#pragma once

#include <optional>

#include "driver/exit_screen.h"
#include "platform/program_exit.h"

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

} // namespace bw::test

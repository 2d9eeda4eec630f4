#include <cstdio>
#include <memory>
#include <new>
#include <unistd.h>

#include "driver/command_run.h"
#include "driver/driver.h"
#include "driver/exit_report.h"
#include "platform/curses/curses_terminal.h"
#include "platform/program_exit.h"

int main(int argc, char** argv) {
    bw::Os os;
    if (auto code = bw::runWithoutTerminal(bw::parseCommandLine(argc, argv), os, stdout, stderr))
        return *code;
    if (!isatty(STDIN_FILENO)) {
        std::fputs("Blurbwright needs a terminal\n", stderr);
        return 1;
    }
    bw::CursesTerminal terminal;
    auto program = std::make_unique<bw::Program>(os, terminal);
    bw::ProgramExit exit;
    try {
        bw::runCycles(*program);
    } catch (const bw::ProgramExit& e) {
        exit = e;
    } catch (const std::bad_alloc&) {
        exit = bw::ProgramExit{
            bw::dos::outOfMemory, {{7, "Runtime error 203 at allocating memory."}}, true};
    }
    terminal.shutdown();
    std::FILE* out = exit.toStderr ? stderr : stdout;
    bw::printExitLines(exit, out, isatty(fileno(out)));
    return exit.code;
}

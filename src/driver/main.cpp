#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <unistd.h>

#include "catalogue/kept_descriptions.h"
#include "driver/command_run.h"
#include "driver/driver.h"
#include "driver/exit_report.h"
#include "driver/packed_playing.h"
#include "platform/curses/curses_terminal.h"
#include "platform/dos_time.h"
#include "platform/program_exit.h"
#include "platform/terminal_colours.h"
#include "player/alsa_output.h"
#include "player/player.h"
#include "program/screen_layout.h"

int main(int argc, char** argv) {
    bw::settleLocalTimeZone();
    bw::Os os;
    if (auto code = bw::runWithoutTerminal(bw::parseCommandLine(argc, argv), os, stdout, stderr))
        return *code;
    if (!isatty(STDIN_FILENO)) {
        std::fputs("Blurbwright needs a terminal\n", stderr);
        return 1;
    }
    bw::CursesOptions screen;
    // The song text's first column: most of the rows a step of the list changes start there.
    screen.tabStops = {bw::layout::songLineColumn - 1};
    bw::CursesTerminal terminal(screen);
    // The player reads a packed module through the modules library, which it does not link.
    bw::Player player(bw::makeAlsaOutput, bw::memberReaderFor(os));
    auto program = std::make_unique<bw::Program>(os, terminal);
    program->playback = &player;
    bw::ProgramExit exit;
    try {
        bw::runCycles(*program);
    } catch (const bw::ProgramExit& e) {
        exit = e;
    } catch (const std::bad_alloc&) {
        exit = bw::ProgramExit{
            bw::dos::outOfMemory, {{7, "Runtime error 203 at allocating memory."}}, true};
    }
    // Nothing typed is lost without a trace, even when the disk would not take it. After a
    // signal or an error the records are still here: they are kept as at a quit, before
    // anything that could wait (the sound, a terminal that reads nothing).
    const std::string unsaved = program->unsavedAtExit + bw::keepBeforeExit(*program);
    // A sound library that hangs must not keep the program from ending.
    const bool soundEnded = player.stopWithin(std::chrono::seconds(2));
    terminal.shutdown();
    std::FILE* out = exit.toStderr || terminal.outputStalled() ? stderr : stdout;
    bw::printExitLines(exit, out, bw::shellColours(out));
    std::fputs(unsaved.c_str(), stderr);
    if (!soundEnded) {
        // Waiting for the audio thread here would hang just as well.
        std::fflush(nullptr);
        std::_Exit(exit.code);
    }
    return exit.code;
}

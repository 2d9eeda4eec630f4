/*
 * Settles each run that needs no screen and answers its exit code; nullopt hands a browse over to
 * the caller. Faults of the command line come first, then help and version, which need no
 * directory, then the chdir that the other actions depend on. Results go to out and messages of
 * failure to err, and success counts only once out has been flushed.
 */
#include "driver/command_run.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <unistd.h>

#include "catalogue/kept_descriptions.h"
#include "driver/dupes_command.h"
#include "driver/exit_report.h"
#include "driver/no_terminal.h"
#include "driver/usage.h"
#include "platform/program_exit.h"

namespace bw {

namespace {

// For a command line that cannot be carried out, a directory that cannot be entered included; 1 is
// for a run that fails.
constexpr int usageFault = 2;
constexpr int failed = 1;

// Output that did not reach its file must not end in success.
int written(std::FILE* out, std::FILE* err, int code) {
    // The flush brings out errors still hidden in the buffer, and ferror recalls a write that
    // failed earlier.
    if (std::fflush(out) == 0 && !std::ferror(out)) return code;
    std::fprintf(err, "blurbwright: cannot write the output: %s\n", std::strerror(errno));
    // An earlier failure keeps its own code: 3 stays 3, while 0 becomes 1.
    return code != 0 ? code : failed;
}

int forget(Os& os, std::FILE* out, std::FILE* err) {
    std::string directory = os.currentDirectory();
    if (!os.fileExists(keptFilePath(os, directory))) {
        std::fprintf(out, "No descriptions are kept for %s.\n", directory.c_str());
        return written(out, err, 0);
    }
    if (Fault fault = forgetKeptDescriptions(os, directory)) {
        std::fprintf(err, "blurbwright: cannot forget the descriptions kept for %s: %s\n",
                     directory.c_str(), fault.text().c_str());
        return failed;
    }
    std::fprintf(out, "Forgot the descriptions kept for %s.\n", directory.c_str());
    return written(out, err, 0);
}

// The settings reader and the scan end the run as they end the program, their lines going to
// standard error so that standard output holds the list alone.
int list(const CommandLine& line, Os& os, std::FILE* out, std::FILE* err) {
    // Declared before the try block, so it outlives the Program built on it, also while an
    // exception unwinds.
    NoTerminal terminal;
    ProgramExit exit;
    try {
        auto program = std::make_unique<Program>(os, terminal);
        exit.code = line.action == CommandLine::Action::dupes
                        ? listDuplicates(*program, line.form, out, line.scope)
                        : listModules(*program, line.form, out, line.scope);
    } catch (const ProgramExit& e) {
        exit = e;
    } catch (const std::bad_alloc&) {
        exit = ProgramExit{dos::outOfMemory, {{7, "Runtime error 203 at allocating memory."}}};
    }
    printExitLines(exit, err, false);
    return written(out, err, exit.code);
}

} // namespace

std::optional<int> runWithoutTerminal(const CommandLine& line, Os& os, std::FILE* out,
                                      std::FILE* err) {
    using Action = CommandLine::Action;
    if (!line.error.empty()) {
        std::fprintf(err, "blurbwright: %s\nTry 'blurbwright --help'.\n", line.error.c_str());
        return usageFault;
    }
    if (line.action == Action::help) {
        std::fputs(helpText(os).c_str(), out);
        return written(out, err, 0);
    }
    if (line.action == Action::version) {
        std::fputs(versionText().c_str(), out);
        return written(out, err, 0);
    }
    // Moves the whole process, so forget, a listing and a browse that follows all start from that
    // directory. With --help it is never reached, so a wrong directory does not matter there.
    if (!line.directory.empty() && chdir(line.directory.c_str()) != 0) {
        std::fprintf(err, "blurbwright: %s: %s\n", line.directory.c_str(), std::strerror(errno));
        return usageFault;
    }
    if (line.action == Action::forget) return forget(os, out, err);
    if (line.action == Action::list || line.action == Action::dupes)
        return list(line, os, out, err);
    return std::nullopt;
}

} // namespace bw

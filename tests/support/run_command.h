#pragma once

#include <string>
#include <vector>

namespace bw::test {

// A program to run, with no input and no shell: args[0] is searched along PATH unless it
// holds a '/'.
struct CommandRun {
    std::vector<std::string> args;
    // NAME=VALUE, each in place of the test's own variable of that name.
    std::vector<std::string> env{};
    // Standard error joined to standard output, as a terminal would show them.
    bool errorsWithOutput = false;
    // Standard output into this file (opened for writing, not made) instead of `out`.
    std::string outFile{};
};

struct CommandOutput {
    int status = -1; // the exit status; -1 when it could not run or was ended by a signal
    std::string output, errors; // standard output (and error, when joined); standard error
    long peakKilobytes = 0;     // the child's peak resident size
};

// The one way the tests start a process: both pipes read at once, so a child that fills one
// is never left waiting on it.
CommandOutput runCommand(const CommandRun& run);
// Standard output and error together of a program run from its arguments.
CommandOutput runCommand(const std::vector<std::string>& args);

// Whether a program is found along PATH, for the tests that need a real archiver.
bool haveProgram(const std::string& name);

} // namespace bw::test

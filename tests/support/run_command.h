#pragma once

#include <string>
#include <vector>

namespace bw::test {

struct CommandOutput {
    int status = -1;    // the exit status; -1 when it could not run or was ended by a signal
    std::string output; // standard output and error together
};

// Runs a program found along PATH with its arguments as they are (no shell), with no input.
CommandOutput runCommand(const std::vector<std::string>& args);

// Whether a program is found along PATH, for the tests that need a real archiver.
bool haveProgram(const std::string& name);

} // namespace bw::test

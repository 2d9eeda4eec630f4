#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

struct ExitLine {
    uint8_t attr = 7; // the colour the line was written in
    std::string text;
};

// Every way the program ends: main catches it, gives the terminal back and prints the lines.
struct ProgramExit {
    int code = 0;
    std::vector<ExitLine> lines;
    bool toStderr = false;
};

// Thrown where the user's way out ends in the exit screen (a confirmed quit, every file deleted);
// the driver, which owns that screen, catches it.
struct ExitScreenRequest {};

[[noreturn]] inline void requestExitScreen() {
    throw ExitScreenRequest{};
}

// DOS error codes that the runtime error report uses.
namespace dos {
constexpr int fileNotFound = 2, pathNotFound = 3, tooManyOpenFiles = 4, accessDenied = 5,
              notEnoughMemory = 8, badFormat = 11, alreadyExists = 80, readError = 100,
              writeError = 101, outOfMemory = 203;
}

[[noreturn]] inline void endProgram(int code, std::vector<ExitLine> lines, bool toStderr = false) {
    throw ProgramExit{code, std::move(lines), toStderr};
}

// "Runtime error 101 at writing FILE_ID.DIZ."
[[noreturn]] inline void runtimeError(int code, std::string_view location) {
    endProgram(
        code, {{7, "Runtime error " + std::to_string(code) + " at " + std::string(location) + "."}},
        true);
}

} // namespace bw

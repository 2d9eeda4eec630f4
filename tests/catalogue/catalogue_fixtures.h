#pragma once

#include <string>
#include <vector>

#include "platform/program_exit.h"
#include "program/program.h"
#include "settings/settings_parser.h"

namespace bw::test {

// Settings with the given pattern line and nothing else of note.
inline void usePatterns(Program& p, const std::string& line) {
    if (!parseSettings("zip\n\n-q\n\n" + line + "\n", p.settings)) throw std::runtime_error(line);
}

// Runs an operation that should end the program and gives what it ended with.
template <typename F> ProgramExit exitFrom(F&& run) {
    try {
        run();
    } catch (const ProgramExit& e) {
        return e;
    }
    throw std::runtime_error("the program did not end");
}

inline std::vector<std::string> realNames(const Program& p) {
    std::vector<std::string> names;
    for (int k = 1; k <= p.state.fileCount; ++k) names.push_back(p.table[k].realName);
    return names;
}

} // namespace bw::test

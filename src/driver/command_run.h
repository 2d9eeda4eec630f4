#pragma once

#include <cstdio>
#include <optional>

#include "driver/command_line.h"
#include "platform/os.h"

namespace bw {

// Carries out what the command line asks that needs no terminal, after changing into its
// directory: the exit code, or none when the full-screen program is to run.
std::optional<int> runWithoutTerminal(const CommandLine& line, Os& os, std::FILE* out,
                                      std::FILE* err);

} // namespace bw

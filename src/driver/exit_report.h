#pragma once

#include <cstdio>

#include "platform/program_exit.h"

namespace bw {

// Prints the lines the program wrote at its stop on the shell's screen, in colour where
// `colour` says (see shellColours).
void printExitLines(const ProgramExit& exit, std::FILE* out, bool colour);

} // namespace bw

#pragma once

#include "program/program.h"

namespace bw {

// Runs cycle after cycle until the program ends by throwing ProgramExit.
[[noreturn]] void runCycles(Program& p);

void startCycle(Program& p);
void browseLoop(Program& p); // returns on a confirmed Enter

} // namespace bw

#pragma once

#include "program/program.h"

namespace bw {

// Fills p.settings from BLURBWRT.CFG, or ends the program with its message.
void readSettings(Program& p);

} // namespace bw

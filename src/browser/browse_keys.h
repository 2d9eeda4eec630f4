#pragma once

#include "program/program.h"

namespace bw {

// Acts on the key in p.state.lastKey; true for Enter on a file, which asks to run the batch.
bool handleBrowseKey(Program& p);
bool confirmQuit(Program& p);
bool confirmExecute(Program& p);

} // namespace bw

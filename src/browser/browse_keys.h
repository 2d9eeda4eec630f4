#pragma once

#include "browser/key_table.h"
#include "program/program.h"

namespace bw {

// Acts on the key in p.state.lastKey; true for Enter on a file, which asks to run the batch.
bool handleBrowseKey(Program& p);
bool confirmQuit(Program& p);
bool confirmExecute(Program& p);
// Browse mode's table of keys, which its help is made from.
KeyTable browseKeys();

} // namespace bw

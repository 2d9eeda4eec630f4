#pragma once

#include "program/program.h"

namespace bw {

// Makes file `index` current and loads its song text; the record follows the index.
void goToFile(Program& p, int index);

// One line of song text scrolling, bounded by line 1 at the top and by the end mark (or line
// 253) at the bottom.
void scrollSongUp(Program& p);
void scrollSongDown(Program& p);

void tagAllFiles(Program& p, TagMark tag);

} // namespace bw

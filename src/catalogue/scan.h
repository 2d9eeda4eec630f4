#pragma once

#include "model/program.h"

namespace bw {

// Fills the table with the matching files, sums and sorts them; builds the record list in the
// first cycle. Ends the program when nothing or too much matches.
void scanDirectory(Program& p);
void storeHit(const DirHit& hit, FileEntry& entry);

} // namespace bw

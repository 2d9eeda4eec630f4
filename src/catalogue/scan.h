#pragma once

#include <cstdint>

#include "catalogue/dos_names.h"
#include "program/program.h"

namespace bw {

// Fills the table with the matching files, sums and sorts them; builds the record list in the
// first cycle. Ends the program when nothing or too much matches.
void scanDirectory(Program& p);
// One entry from one hit: its short name (made over the whole table) split into name and
// extension, beside the real name that every file operation uses.
void storeHit(const DirHit& hit, const ShortName& shown, FileEntry& entry);
// The same with its DOS time stamp already packed.
void storeHit(const DirHit& hit, const ShortName& shown, uint32_t stamp, FileEntry& entry);

} // namespace bw

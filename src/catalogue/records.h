#pragma once

#include "program/program.h"

namespace bw {

SongRecord makeRecord(const FileEntry& entry);
void buildList(Program& p);
void releaseAllRecords(Program& p);
// After a later scan: each file keeps its own record wherever it now stands, new files get new
// records, records of files that are gone are dropped. Marks the positions given new records.
std::vector<bool> matchRecords(Program& p);

} // namespace bw

/*
 * Makes fresh records from the file table, whose entries count from 1 while the list counts from
 * 0: entry k gets record k - 1.
 */
#include "catalogue/records.h"

namespace bw {

SongRecord makeRecord(const FileEntry& entry) {
    SongRecord record;
    record.name = entry.name;
    record.ext = entry.ext;
    record.realName = entry.realName;
    return record;
}

void buildList(Program& p) {
    p.records.clear();
    p.records.reserve(p.state.fileCount);
    for (int k = 1; k <= p.state.fileCount; ++k) p.records.push_back(makeRecord(p.table[k]));
}

void releaseAllRecords(Program& p) {
    p.records.clear();
    p.records.shrink_to_fit();
}

} // namespace bw

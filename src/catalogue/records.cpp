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
    // Made in place: a record is some hundred bytes, and a directory may hold 100,000 files.
    for (int k = 1; k <= p.state.fileCount; ++k) {
        const FileEntry& entry = p.table[k];
        SongRecord& record = p.records.emplace_back();
        record.name = entry.name;
        record.ext = entry.ext;
        record.realName = entry.realName;
    }
}

void releaseAllRecords(Program& p) {
    p.records.clear();
    p.records.shrink_to_fit();
}

} // namespace bw

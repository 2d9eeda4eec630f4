#pragma once

#include <ctime>
#include <string>

#include "catalogue/dos_names.h"
#include "catalogue/records.h"
#include "catalogue/scan.h"
#include "program/program.h"

namespace bw::test {

// One file put into the table and the record list the way a scan leaves it: the entry made
// by storeHit (its short name as if it were the only file), its record by makeRecord. The
// first file added becomes current. Returns the file's number.
inline int addFile(Program& p, const DirHit& hit, TagMark tag = tagNone) {
    const int k = ++p.state.fileCount;
    p.table.resize(k);
    storeHit(hit, shortName(hit.realName), p.table[k]);
    p.table[k].tag = tag;
    p.records.push_back(makeRecord(p.table[k]));
    if (p.state.currentIndex == 0) p.state.currentIndex = 1;
    return k;
}

inline int addFile(Program& p, const std::string& realName, TagMark tag = tagNone) {
    return addFile(p, DirHit{realName, 0, 0}, tag);
}

// Midnight of a day in local time, as a file's modification time.
inline std::time_t localMidnight(int year, int month, int day) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

} // namespace bw::test

#include "catalogue/sort_table.h"

#include <algorithm>

namespace bw {

void sortTable(FileTable& table, int count) {
    if (count < 2) return;
    auto first = table.entries.begin() + 1;
    std::stable_sort(first, first + count, listsBefore);
}

bool listsBefore(const FileEntry& a, const FileEntry& b) {
    auto byExt = a.ext <=> b.ext;
    if (byExt != 0) return byExt < 0;
    return (a.name <=> b.name) < 0;
}

} // namespace bw

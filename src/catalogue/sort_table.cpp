#include "catalogue/sort_table.h"

#include <algorithm>

namespace bw {

void sortTable(FileTable& table, int count) {
    if (count < 2) return;
    sortEntries(std::span(table.entries).subspan(1, static_cast<std::size_t>(count)));
}

void sortEntries(std::span<FileEntry> entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const FileEntry& a, const FileEntry& b) {
        auto byExt = a.ext <=> b.ext;
        if (byExt != 0) return byExt < 0;
        return (a.name <=> b.name) < 0;
    });
}

} // namespace bw

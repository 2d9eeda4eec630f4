#include "catalogue/sort_table.h"

#include <algorithm>
#include <vector>

namespace bw {

namespace {

__extension__ typedef unsigned __int128 SortKey;

// A string of at most `Max` bytes as a number that orders as its bytes do: the bytes from
// the top, then the length, so that a prefix (with or without zero bytes after it) comes first.
template <std::size_t Max> SortKey bytesKey(const BoundedString<Max>& s) {
    SortKey key = 0;
    for (std::size_t i = 0; i < Max; ++i) key = key << 8 | (i < s.size() ? s.at(i) : 0);
    return key << 4 | s.size();
}

} // namespace

void sortTable(FileTable& table, int count) {
    if (count < 2) return;
    // One number per entry (extension, name, place) sorts in a fraction of the time of
    // comparing entries, and the place keeps equal entries in scan order.
    std::vector<SortKey> keys(static_cast<std::size_t>(count));
    for (int k = 1; k <= count; ++k) {
        const FileEntry& e = table[k];
        keys[k - 1] = ((bytesKey(e.ext) << 68 | bytesKey(e.name)) << 16) | static_cast<unsigned>(k);
    }
    std::sort(keys.begin(), keys.end());
    std::vector<FileEntry> sorted;
    sorted.reserve(keys.size());
    for (SortKey key : keys) sorted.push_back(std::move(table[static_cast<int>(key & 0xFFFF)]));
    std::move(sorted.begin(), sorted.end(), table.entries.begin() + 1);
}

bool listsBefore(const FileEntry& a, const FileEntry& b) {
    auto byExt = a.ext <=> b.ext;
    if (byExt != 0) return byExt < 0;
    return (a.name <=> b.name) < 0;
}

} // namespace bw

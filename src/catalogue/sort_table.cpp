#include "catalogue/sort_table.h"

#include <algorithm>
#include <vector>

namespace bw {

namespace {

// A string of at most `Max` bytes as a number that orders as its bytes do: the bytes from
// the top, then the length, so that a prefix (with or without zero bytes after it) comes first.
template <std::size_t Max> ListKey bytesKey(const BoundedString<Max>& s) {
    ListKey key = 0;
    for (std::size_t i = 0; i < Max; ++i) key = key << 8 | (i < s.size() ? s.at(i) : 0);
    return key << 4 | s.size();
}

} // namespace

ListKey listKey(const FileEntry& e) {
    return (bytesKey(e.ext) << 68 | bytesKey(e.name)) << 32;
}

void sortTable(FileTable& table, int count) {
    if (count < 2) return;
    // One number per entry (extension, name, place) sorts in a fraction of the time of
    // comparing entries, and the place keeps equal entries in scan order.
    std::vector<ListKey> keys(static_cast<std::size_t>(count));
    for (int k = 1; k <= count; ++k) keys[k - 1] = listKey(table[k]) | static_cast<unsigned>(k);
    std::sort(keys.begin(), keys.end());
    // Each entry moves once, cycle by cycle, with no second table.
    std::vector<int> from(static_cast<std::size_t>(count) + 1);
    for (int j = 1; j <= count; ++j) from[j] = static_cast<int>(keys[j - 1] & 0xFFFFFFFF);
    for (int start = 1; start <= count; ++start) {
        if (from[start] == start || from[start] == 0) continue;
        FileEntry held = std::move(table[start]);
        int at = start;
        while (from[at] != start) {
            const int next = from[at];
            table[at] = std::move(table[next]);
            from[at] = 0;
            at = next;
        }
        table[at] = std::move(held);
        from[at] = 0;
    }
}

} // namespace bw

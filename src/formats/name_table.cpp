#include "formats/name_table.h"

#include <algorithm>
#include <span>

#include "formats/song_text_lines.h"

namespace bw {

namespace {

// Writes the names of the records the module holds, from line 1; answers how many.
int readNameTable(ByteView& bytes, SongTextBuffer& buf, const NameTable& table) {
    const int most = std::min(table.count, mostNames);
    if (most <= 0) return 0;
    // The whole table in one piece, as far as the module holds it.
    bytes.seek(table.first);
    const std::span<const uint8_t> records =
        bytes.rest(static_cast<std::size_t>(most - 1) * table.recordSize + table.heldBytes);
    int line = 0;
    for (std::size_t at = 0; line < most && at + table.heldBytes <= records.size();
         at += table.recordSize)
        writeName(buf, ++line, records.subspan(at + table.nameOffset, table.nameLength));
    return line;
}

} // namespace

void readFixedTable(ByteView& bytes, SongTextBuffer& buf, const NameTable& table) {
    int names = readNameTable(bytes, buf, table);
    putEndMarks(buf, names + 1, names + 1);
}

void readCountedTable(ByteView& bytes, SongTextBuffer& buf, const NameTable& table) {
    int names = readNameTable(bytes, buf, table);
    putEndMarks(buf, names + 1);
}

} // namespace bw

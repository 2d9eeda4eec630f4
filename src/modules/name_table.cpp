#include "modules/name_table.h"

#include <array>
#include <span>

#include "modules/song_text_lines.h"

namespace bw {

namespace {

// Writes the names of the records the module holds, from line 1; answers how many.
int readNameTable(ByteView& bytes, SongTextBuffer& buf, const NameTable& table) {
    std::array<uint8_t, largestNameRecord> record;
    int line = 0;
    while (line < table.count && line < mostNames) {
        bytes.seek(table.first + static_cast<std::size_t>(line) * table.recordSize);
        // heldBytes may be less than recordSize: with 22 of 37, a last record cut after its name
        // still counts.
        if (!bytes.readExact(record.data(), table.heldBytes)) break;
        ++line;
        writeName(buf, line, std::span(record).subspan(table.nameOffset, table.nameLength));
    }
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

#include "formats/name_table.h"

#include <algorithm>
#include <span>

#include "formats/song_text_lines.h"

namespace bw {

void readNameTable(ByteView& bytes, SongTextBuffer& buf, const NameTable& table) {
    const int most = std::min(table.count, mostNames);
    int line = 0;
    if (most > 0) {
        // The whole table in one piece, as far as the module holds it.
        bytes.seek(table.first);
        const std::span<const uint8_t> records =
            bytes.rest(static_cast<std::size_t>(most - 1) * table.recordSize + table.heldBytes);
        for (std::size_t at = 0; line < most && at + table.heldBytes <= records.size();
             at += table.recordSize)
            writeName(buf, ++line, records.subspan(at + table.nameOffset, table.nameLength));
    }
    buf.endAt(line + 1);
}

} // namespace bw

#pragma once

#include <string>

#include "archives/packed.h"
#include "model/song_text.h"

namespace bw::test {

// The song text's lines up to its end mark, their blanks cut, as one text.
inline std::string textOf(const ArchiveLook& look) {
    SongTextBuffer buf;
    readPackedSongText(look, buf);
    std::string text;
    for (int line = 1; line <= songTextLines && !buf.endsAt(line); ++line) {
        std::string piece(buf[line].view());
        piece.erase(piece.find_last_not_of(' ') + 1);
        text += (text.empty() || piece.empty() ? "" : " ") + piece;
    }
    return text;
}

} // namespace bw::test

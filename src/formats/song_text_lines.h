#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "model/song_text.h"

namespace bw {

// No reader writes more names than this, so the end mark lands on the last line at the latest.
constexpr int mostNames = songTextLines - 1;

// A name byte as the song text shows it: 0, 7, 8, 10 and 13 become a blank, so a name can
// neither act on the screen nor carry the end mark.
constexpr uint8_t filterNameByte(uint8_t b) {
    return b == 0 || b == 7 || b == 8 || b == 10 || b == 13 ? ' ' : b;
}

// Every line 32 blanks long, and no end mark.
void blankSongText(SongTextBuffer& buf);

// Characters 1 to name.size() of line `line` become the filtered name bytes.
void writeName(SongTextBuffer& buf, int line, std::span<const uint8_t> name);

// Text from line 1 on: a text longer than a line goes on in the next, broken at its last blank
// that fits, so no word of it is lost. Returns the line after the text.
int writeWrapped(SongTextBuffer& buf, std::string_view text);

// A line of plain text, the rest of its 32 characters left as they are.
void writeText(SongTextBuffer& buf, int line, std::string_view text);

} // namespace bw

/*
 * Writes names, wrapped text and end marks into the song text buffer, whose lines count from 1.
 * writeName and writeText overwrite only as many characters as they are given, up to 32, so
 * blankSongText must run first or older text shows through.
 */
#include "modules/song_text_lines.h"

#include <algorithm>
#include <string>

namespace bw {

uint8_t filterNameByte(uint8_t b) {
    switch (b) {
    case 0:
    case 7:
    case 8:
    case 10:
    case 13:
        return ' ';
    default:
        return b;
    }
}

void blankSongText(SongTextBuffer& buf) {
    // Whole lines copied, which the compiler does in a few wide stores each.
    static const BoundedString<32> blank(std::string(BoundedString<32>::maxLength, ' '));
    std::fill(buf.lines.begin() + 1, buf.lines.end(), blank);
}

void writeName(SongTextBuffer& buf, int line, std::span<const uint8_t> name) {
    std::size_t n = std::min(name.size(), BoundedString<32>::maxLength);
    for (std::size_t j = 0; j < n; ++j)
        buf[line].raw(j) = static_cast<char>(filterNameByte(name[j]));
}

void putEndMarks(SongTextBuffer& buf, int from, int to) {
    // Both ends are held to the buffer's lines, and a start past the end writes nothing, so
    // callers may pass the line after a full buffer.
    for (int i = std::max(from, 1); i <= std::min(to, songTextLines); ++i) buf[i].raw(0) = endMark;
}

int writeWrapped(SongTextBuffer& buf, std::string_view text) {
    constexpr std::size_t width = BoundedString<32>::maxLength;
    int line = 1;
    while (text.size() > width && line < mostNames) {
        // Looking as far as index 32 keeps a word that ends exactly at the width; without a usable
        // blank the text is cut at 32 characters.
        std::size_t cut = text.rfind(' ', width);
        if (cut == std::string_view::npos || cut == 0) cut = width;
        writeText(buf, line++, text.substr(0, cut));
        text.remove_prefix(cut);
        if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    }
    writeText(buf, line++, text.substr(0, width));
    return line;
}

void writeText(SongTextBuffer& buf, int line, std::string_view text) {
    std::size_t n = std::min(text.size(), BoundedString<32>::maxLength);
    for (std::size_t j = 0; j < n; ++j) buf[line].raw(j) = text[j];
}

} // namespace bw

#include "formats/song_text_lines.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace bw {

void blankSongText(SongTextBuffer& buf) {
    // Whole lines copied, which the compiler does in a few wide stores each.
    const auto written =
        std::min(static_cast<std::size_t>(std::max(buf.written, 0)) + 1, buf.lines.size());
    std::fill(buf.lines.begin() + 1, buf.lines.begin() + written, SongTextBuffer::blankLine());
    buf.written = 0;
    buf.end = songTextLines + 1;
}

void writeName(SongTextBuffer& buf, int line, std::span<const uint8_t> name) {
    static constexpr std::array<char, 256> filtered = [] {
        std::array<char, 256> table{};
        for (int b = 0; b < 256; ++b) table[b] = static_cast<char>(filterNameByte(b));
        return table;
    }();
    const std::size_t n = std::min(name.size(), BoundedString<32>::maxLength);
    char* to = &buf[line].raw(0);
    auto filter = [&](std::size_t from, std::size_t end) {
        for (std::size_t j = from; j < end; ++j) to[j] = filtered[name[j]];
    };
    if (n < 8) return filter(0, n);
    // Eight bytes at a time, the last word overlapping the one before: most of a name is
    // text that the filter keeps (it changes only bytes below 14) and the zeros after it,
    // which become blanks.
    constexpr uint64_t ones = 0x0101010101010101, lows = 0x7F7F7F7F7F7F7F7F;
    auto anyBelow14 = [](uint64_t w) { return ((w - 14 * ones) & ~w & ~lows) != 0; };
    for (std::size_t at = 0; at < n; at += 8) {
        at = std::min(at, n - 8);
        uint64_t word;
        std::memcpy(&word, name.data() + at, 8);
        if (word == 0) {
            word = ones * ' ';
        } else if (anyBelow14(word)) {
            const uint64_t zeros = (~(((word & lows) + lows) | word | lows) >> 7) * 0xFF;
            if (anyBelow14(word | zeros)) {
                filter(at, at + 8);
                continue;
            }
            word |= zeros & (ones * ' ');
        }
        std::memcpy(to + at, &word, 8);
    }
}

int writeWrapped(SongTextBuffer& buf, std::string_view text) {
    constexpr std::size_t width = BoundedString<32>::maxLength;
    int line = 1;
    while (text.size() > width && line < mostNames) {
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

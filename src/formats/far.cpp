#include "formats/far.h"

#include <algorithm>
#include <array>

#include "formats/song_text_lines.h"

namespace bw {

namespace {

constexpr std::size_t farChannelMap = 50;
constexpr std::size_t farChannelBytes = 16;
constexpr uint8_t farChannelOn = 1;
// The song name is 40 bytes, of which the title shows 32; the header's length (16-bit, from
// the file's start, where the patterns begin) and the song text's (16-bit), which follows.
constexpr std::size_t farTitleField = 4, farTitleLength = 40;
constexpr std::size_t farHeaderLength = 47, farTextLength = 96, farText = 98;
// After the text: 256 orders, three counts, then a 16-bit size for each of 256 patterns.
constexpr std::size_t farPatternSizes = 259;
constexpr int farPatterns = 256;
// After the patterns, a bit for each of 64 samples that the file holds, then each sample's
// 48-byte header (its name, then its 32-bit length) and data.
constexpr std::size_t farSampleMapBytes = 8, farSampleHeader = 48, farSampleNameLength = 32,
                      farSampleLength = 32;

} // namespace

std::optional<uint8_t> farChannels(ByteView& bytes) {
    std::array<uint8_t, farChannelBytes> map{};
    bytes.seek(farChannelMap);
    std::size_t got = bytes.readUpTo(map.data(), map.size());
    auto end = map.begin() + got;
    auto off = std::find_if(map.begin(), end, [](uint8_t b) { return b != farChannelOn; });
    if (off == end && got < map.size()) return std::nullopt;
    return static_cast<uint8_t>(off - map.begin());
}

void readFarText(ByteView&, SongTextBuffer& buf) {
    buf[1] = "     Farandole format";
    buf[2] = "      not supported";
    buf[3] = "    ( Sorry  Zeblin )";
    buf.endAt(4);
}

bool farTextFields(ByteView& bytes, TextFields& fields) {
    uint16_t headerLength = 0, textLength = 0;
    bytes.seek(farHeaderLength);
    bool held = bytes.readU16(headerLength);
    bytes.seek(farTextLength);
    held = held && bytes.readU16(textLength);
    if (!held || !addTextField(fields, bytes, farTitleField, farTitleLength) ||
        !addTextField(fields, bytes, farText, textLength))
        return false;
    // The patterns, each as long as the table after the orders says, from the header's end.
    std::size_t at = headerLength;
    bytes.seek(farText + std::size_t{textLength} + farPatternSizes);
    for (int i = 0; i < farPatterns; ++i) {
        uint16_t size;
        if (!bytes.readU16(size)) return false;
        at += size;
    }
    std::array<uint8_t, farSampleMapBytes> map;
    bytes.seek(at);
    if (!bytes.readExact(map.data(), map.size())) return false;
    at += map.size();
    for (std::size_t s = 0; s < farSampleMapBytes * 8; ++s) {
        if (!(map[s / 8] >> (s % 8) & 1)) continue;
        uint32_t length;
        bytes.seek(at + farSampleLength);
        if (!addTextField(fields, bytes, at, farSampleNameLength) || !bytes.readU32(length))
            return false;
        at += farSampleHeader + std::size_t{length};
    }
    return true;
}

} // namespace bw

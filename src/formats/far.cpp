#include "formats/far.h"

#include <algorithm>
#include <array>

#include "formats/song_text_lines.h"

namespace bw {

namespace {

constexpr std::size_t farChannelMap = 50;
constexpr std::size_t farChannelBytes = 16;
constexpr uint8_t farChannelOn = 1;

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

} // namespace bw

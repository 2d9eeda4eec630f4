#include "modules/ult.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "modules/song_text_lines.h"

namespace bw {

namespace {

// The order list is padded with this byte, and the channel count follows the padding.
constexpr uint8_t ultPadding = 255;
constexpr std::size_t ultFirstRecord = 49;
constexpr std::size_t ultRecordSize = 32;
// A run of three padding bytes starting at any of bytes 16 to 30 (from 1) of a record ends
// the names: the order list has begun.
constexpr std::size_t ultRunFrom = 15, ultRunTo = 29; // from 0
constexpr std::size_t ultScanStart = 1;
constexpr std::size_t ultRunLength = 7; // bytes p + 2 to p + 8 after a padding byte at p
constexpr std::size_t scanWindow = 1 << 20;

bool startsOrderList(const std::array<uint8_t, ultRecordSize>& record) {
    for (std::size_t k = ultRunFrom; k <= ultRunTo; ++k)
        if (record[k] == ultPadding && record[k + 1] == ultPadding && record[k + 2] == ultPadding)
            return true;
    return false;
}

// The first place from `from` up to `limit` whose byte is (`equal`) or is not `b`, else
// `limit`. The scan goes a window at a time and lets a mapped file's pages behind it go.
std::size_t findForward(ByteView& bytes, std::size_t from, std::size_t limit, uint8_t b,
                        bool equal) {
    bytes.seek(0);
    std::span<const uint8_t> file = bytes.rest();
    while (from < limit) {
        std::size_t end = std::min(limit, from + scanWindow);
        if (equal) {
            if (const void* hit = std::memchr(file.data() + from, b, end - from))
                return static_cast<std::size_t>(static_cast<const uint8_t*>(hit) - file.data());
        } else {
            auto hit = std::find_if(file.begin() + from, file.begin() + end,
                                    [b](uint8_t x) { return x != b; });
            if (hit != file.begin() + end) return static_cast<std::size_t>(hit - file.begin());
        }
        from = end;
        bytes.seek(from);
        bytes.releaseBehind();
    }
    return limit;
}

} // namespace

// Find a padding byte whose second to eighth followers are padding too, pass the rest of the
// run, and take the byte after it plus one. No byte is looked at more than eight times, so
// the scan stays linear.
std::optional<uint8_t> ultChannels(ByteView& bytes) {
    const std::size_t size = std::min(bytes.size(), ultScanReach);
    bytes.seek(0);
    std::span<const uint8_t> file = bytes.rest();
    for (std::size_t p = findForward(bytes, ultScanStart, size, ultPadding, true); p < size;
         p = findForward(bytes, p + 1, size, ultPadding, true)) {
        std::size_t runEnd = p + 2 + ultRunLength;
        if (runEnd <= size && std::all_of(file.begin() + p + 2, file.begin() + runEnd,
                                          [](uint8_t b) { return b == ultPadding; })) {
            std::size_t q = findForward(bytes, runEnd, size, ultPadding, false);
            if (q == size) return std::nullopt;
            return static_cast<uint8_t>(file[q] + 1);
        }
    }
    return std::nullopt;
}

void readUltText(ByteView& bytes, SongTextBuffer& buf) {
    bytes.seek(ultFirstRecord);
    int line = 1;
    std::array<uint8_t, ultRecordSize> record;
    while (line <= mostNames && bytes.readExact(record.data(), record.size()) &&
           !startsOrderList(record))
        writeName(buf, line++, record);
    putEndMarks(buf, line);
}

} // namespace bw

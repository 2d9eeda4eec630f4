#include "modules/channel_rules.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "modules/scanning_readers.h"

namespace bw {

namespace {

constexpr std::size_t s3mChannelTable = 65; // the byte at 64 is counted but never tested
constexpr std::size_t s3mChannelBytes = 32;
constexpr uint8_t s3mUnusedChannel = 255;

constexpr std::size_t mtmChannelCount = 33;

constexpr std::size_t farChannelMap = 50;
constexpr std::size_t farChannelBytes = 16;
constexpr uint8_t farChannelOn = 1;

constexpr uint8_t stmFixedChannels = 4;
constexpr uint8_t six69FixedChannels = 8;

constexpr std::size_t ultScanStart = 1;
constexpr std::size_t ultRunLength = 7; // bytes p + 2 to p + 8 after a padding byte at p
constexpr std::size_t scanWindow = 1 << 20;

// The first place from `from` up to `limit` whose byte is (`equal`) or is not `b`, else
// `limit`. The scan goes a window at a time and lets a mapped file's pages behind it go.
std::size_t findForward(ByteView& bytes, std::size_t from, std::size_t limit, uint8_t b,
                        bool equal) {
    bytes.seek(0);
    std::span<const uint8_t> file = bytes.rest(ultScanReach);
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

std::optional<uint8_t> modChannels(ByteView& bytes) {
    switch (bytes.byteAt(modChannelTag).value_or(0)) {
    case '6':
        return 6;
    case '8':
        return 8;
    case 'M':
        return 4;
    default:
        return std::nullopt;
    }
}

// The number of bytes from 64 up to the first unused channel among 65 to 96; 32 when every
// one of them is in use. Decided only by bytes the file holds.
std::optional<uint8_t> s3mChannels(ByteView& bytes) {
    std::array<uint8_t, s3mChannelBytes> table{};
    bytes.seek(s3mChannelTable);
    std::size_t got = bytes.readUpTo(table.data(), table.size());
    auto end = table.begin() + got;
    auto unused = std::find(table.begin(), end, s3mUnusedChannel);
    if (unused != end) return static_cast<uint8_t>(unused - table.begin() + 1);
    if (got == table.size()) return static_cast<uint8_t>(s3mChannelBytes);
    return std::nullopt;
}

std::optional<uint8_t> stmChannels(ByteView&) {
    return stmFixedChannels;
}

std::optional<uint8_t> six69Channels(ByteView&) {
    return six69FixedChannels;
}

std::optional<uint8_t> mtmChannels(ByteView& bytes) {
    return bytes.byteAt(mtmChannelCount);
}

// The low byte of the 16-bit field.
std::optional<uint8_t> xmChannels(ByteView& bytes) {
    return bytes.byteAt(xmChannelCount);
}

// The channel count stands after the padding of the order list: find a padding byte whose
// second to eighth followers are padding too, pass the rest of the run, and take the byte
// after it plus one. No byte is looked at more than eight times, so the scan stays linear.
std::optional<uint8_t> ultChannels(ByteView& bytes) {
    const std::size_t size = std::min(bytes.size(), ultScanReach);
    bytes.seek(0);
    std::span<const uint8_t> file = bytes.rest(ultScanReach);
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

// The run of channels switched on at the start of the map; 16 when all are on.
std::optional<uint8_t> farChannels(ByteView& bytes) {
    std::array<uint8_t, farChannelBytes> map{};
    bytes.seek(farChannelMap);
    std::size_t got = bytes.readUpTo(map.data(), map.size());
    auto end = map.begin() + got;
    auto off = std::find_if(map.begin(), end, [](uint8_t b) { return b != farChannelOn; });
    if (off == end && got < map.size()) return std::nullopt;
    return static_cast<uint8_t>(off - map.begin());
}

} // namespace bw

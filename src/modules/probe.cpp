#include "modules/probe.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>

#include "modules/module_kind.h"

namespace bw {

namespace {

constexpr std::size_t titleWidth = 32;

struct TitleField {
    std::size_t offset = 0;
    std::size_t length = 0;  // never more than titleWidth
    bool endsAtZero = false; // else a zero byte inside the field is a blank
};

TitleField titleField(ModuleKind kind) {
    switch (kind) {
    case ModuleKind::mod:
        return {0, 20, false};
    case ModuleKind::s3m:
        return {0, 28, false};
    case ModuleKind::stm:
        return {0, 20, false};
    case ModuleKind::six69:
        return {2, 31, false};
    case ModuleKind::mtm:
        return {4, 20, true};
    case ModuleKind::xm:
        return {17, 20, false};
    case ModuleKind::ult:
        return {15, 31, false};
    case ModuleKind::far:
        return {4, 32, true};
    case ModuleKind::none:
        break;
    }
    return {};
}

// Bytes the file does not hold count as zeros, so a title cut by the end of the file ends in
// blanks. Control bytes other than zero are kept as they are.
BoundedString<32> readTitle(ByteView& bytes, ModuleKind kind) {
    TitleField field = titleField(kind);
    std::array<uint8_t, titleWidth> scratch{};
    bytes.seek(field.offset);
    bytes.readUpTo(scratch.data(), field.length);
    std::array<char, titleWidth> title;
    title.fill(' ');
    for (std::size_t i = 0; i < field.length; ++i) {
        if (scratch[i] == 0) {
            if (field.endsAtZero) break;
            continue;
        }
        title[i] = static_cast<char>(scratch[i]);
    }
    return std::string_view(title.data(), title.size());
}

constexpr std::size_t modChannelTag = 1080;

constexpr std::size_t s3mChannelTable = 65; // the byte at 64 is counted but never tested
constexpr std::size_t s3mChannelBytes = 32;
constexpr uint8_t s3mUnusedChannel = 255;

constexpr std::size_t mtmChannelCount = 33;
constexpr std::size_t xmChannelCount = 68; // low byte of a 16-bit field

constexpr std::size_t farChannelMap = 50;
constexpr std::size_t farChannelBytes = 16;
constexpr uint8_t farChannelOn = 1;

constexpr uint8_t stmChannels = 4;
constexpr uint8_t six69Channels = 8;

constexpr std::size_t ultScanStart = 1;
constexpr uint8_t ultPadding = 255;
constexpr std::size_t ultRunLength = 7; // bytes p + 2 to p + 8 after a padding byte at p
// A sound ULT header puts its channel count within its first 25,296 bytes; past this reach
// the scan looks no further, so a huge broken file costs bounded time.
constexpr std::size_t ultScanReach = 32 << 20;
constexpr std::size_t scanWindow = 1 << 20;

// The probe reads only the head of a module: every rule but the ULT scan looks at the first
// 1,081 bytes, and the ULT scan seldom goes further than a sound header.
constexpr std::size_t probeHead = 2048;
constexpr std::size_t ultProbeHead = 32 * 1024;

std::optional<uint8_t> byteAt(ByteView& bytes, std::size_t offset) {
    bytes.seek(offset);
    uint8_t b;
    if (!bytes.readByte(b)) return std::nullopt;
    return b;
}

std::optional<uint8_t> modChannels(ByteView& bytes) {
    switch (byteAt(bytes, modChannelTag).value_or(0)) {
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

// The channel count stands after the padding of the order list: find a padding byte whose
// second to eighth followers are padding too, pass the rest of the run, and take the byte
// after it plus one. No byte is looked at more than eight times, so the scan stays linear.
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

std::optional<uint8_t> channelsOf(ByteView& bytes, ModuleKind kind) {
    switch (kind) {
    case ModuleKind::mod:
        return modChannels(bytes);
    case ModuleKind::s3m:
        return s3mChannels(bytes);
    case ModuleKind::stm:
        return stmChannels;
    case ModuleKind::six69:
        return six69Channels;
    case ModuleKind::mtm:
        return byteAt(bytes, mtmChannelCount);
    case ModuleKind::xm:
        return byteAt(bytes, xmChannelCount);
    case ModuleKind::ult:
        return ultChannels(bytes);
    case ModuleKind::far:
        return farChannels(bytes);
    case ModuleKind::none:
        break;
    }
    return std::nullopt;
}

} // namespace

std::string moduleFileName(const SongRecord& record) {
    return shortFileName(record.name.view(), record.ext.view());
}

bool probeHeader(ByteView bytes, SongRecord& record) {
    ModuleKind kind = moduleKind(record.ext.view());
    record.title = readTitle(bytes, kind);
    auto channels = channelsOf(bytes, kind);
    if (channels) record.channels = *channels;
    TitleField field = titleField(kind);
    bool titleHeld = bytes.size() >= field.offset + field.length;
    if (kind == ModuleKind::mod) return titleHeld && bytes.size() > modChannelTag;
    if (kind == ModuleKind::ult) return titleHeld && (channels || bytes.size() >= ultScanReach);
    return titleHeld && (channels || kind == ModuleKind::none);
}

void probeModuleHeader(Program& p, SongRecord& record) {
    ModuleKind kind = moduleKind(record.ext.view());
    if (kind == ModuleKind::none) {
        record.title = std::string(titleWidth, ' ');
        return;
    }
    // A record made by hand rather than by the scan may lack a real name.
    std::string name = record.realName.empty() ? moduleFileName(record) : record.realName;
    std::size_t head = kind == ModuleKind::ult ? ultProbeHead : probeHead;
    auto file = p.os.openModuleHead(name, head);
    if (!file->ok()) {
        record.title = std::string(titleWidth, ' ');
        return;
    }
    if (probeHeader(file->view(), record) || file->bytes().size() < head) return;
    // Only a broken ULT header reaches here: its channel count, if any, lies further on.
    auto more = p.os.openModuleHead(name, ultScanReach);
    if (more->ok()) probeHeader(more->view(), record);
}

} // namespace bw

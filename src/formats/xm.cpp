#include "formats/xm.h"

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

#include "formats/song_text_lines.h"

namespace bw {

namespace {

// Header fields: the format version (16-bit), the header size counted from its own place
// (32-bit), and, 16-bit each, the channel count, the pattern count and the instrument count.
constexpr std::size_t xmVersion = 58;
constexpr std::size_t xmHeaderSize = 60;
constexpr std::size_t xmChannelCount = 68;
constexpr std::size_t xmPatternCount = 70;
// The name of the tracker that saved the module follows the title and its end byte.
constexpr std::size_t xmTrackerName = 38, xmTrackerNameLength = 20;
// From this version on the patterns come first and each instrument's sample data follows its
// sample headers; before it the instruments come first and all data comes after them.
constexpr uint16_t xmVersionPatternsFirst = 0x0104;

// A pattern: its header length counted from its start (32-bit), a packing byte, the row count
// (16-bit), then the packed size of the data that follows the header (16-bit).
constexpr uint32_t xmShortestPatternHeader = 8;
constexpr std::size_t xmPatternRest = 3; // the packing byte and the row count

// An instrument header: its size counted from its start (32-bit), the name, a type byte, the
// sample count (16-bit); the rest is read only to be passed. A size of 0 stands for the usual
// 263; the bytes past a smaller size are zero.
constexpr uint32_t xmUsualInstrumentHeader = 263;
constexpr std::size_t xmNameAt = 4;
constexpr std::size_t xmNameLength = 22;
constexpr std::size_t xmSampleCountAt = 27;

// A sample header is 40 bytes whatever size the instrument claims for it (trackers have stored
// 0 and 18 there, and players read 40): its length in bytes (32-bit), then the flags at 14,
// the reserved byte at 17, which marks ModPlug's 4-bit ADPCM, and the name at 18, which ends
// the header.
constexpr std::size_t xmSampleHeader = 40;
constexpr std::size_t xmSampleFlags = 14, xmSampleReserved = 17, xmSampleName = 18;
constexpr uint8_t xmSixteenBitOrStereo = 0x30, xmAdpcm = 0xAD;
constexpr uint64_t xmAdpcmTable = 16;
// Sample headers are read this many at a time.
constexpr std::size_t xmSampleHeadersRead = 64;

using XmName = std::array<uint8_t, xmNameLength>;

// The sample names that are not blank, in the order of the walk, as many as may follow the
// instrument names.
struct SampleNames {
    std::vector<XmName> names;
    void add(std::span<const uint8_t> name) {
        if (names.size() >= static_cast<std::size_t>(mostNames - 1)) return;
        if (std::all_of(name.begin(), name.end(),
                        [](uint8_t b) { return filterNameByte(b) == ' '; }))
            return;
        std::copy(name.begin(), name.end(), names.emplace_back().begin());
    }
};

uint32_t u32At(std::span<const uint8_t> b, std::size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
           uint32_t{b[at + 3]} << 24;
}

// The bytes a sample's data takes in the file.
uint64_t sampleDataBytes(std::span<const uint8_t> header) {
    uint64_t length = u32At(header, 0);
    if (header[xmSampleReserved] == xmAdpcm && !(header[xmSampleFlags] & xmSixteenBitOrStereo))
        return xmAdpcmTable + (length + 1) / 2;
    return length;
}

// Passes the pattern headers and their data; false when a header is broken or runs past the
// end, so nothing after it can be found.
bool skipPatterns(ByteView& bytes, uint16_t patterns) {
    for (uint16_t i = 0; i < patterns; ++i) {
        const std::size_t start = bytes.pos();
        uint32_t headerLength;
        uint16_t packedSize;
        if (!bytes.readU32(headerLength) || headerLength < xmShortestPatternHeader ||
            headerLength > bytes.size() - start)
            return false;
        bytes.skip(xmPatternRest);
        if (!bytes.readU16(packedSize)) return false;
        bytes.seek(start + headerLength);
        bytes.skip(packedSize);
        bytes.releaseBehind();
    }
    return true;
}

// Where an instrument ends, from the end of its header, when the file holds its sample
// headers: past them, and past its sample data when that follows them. The names of its
// samples go to `names` when the file holds all their headers.
std::optional<uint64_t> instrumentEnd(ByteView& bytes, uint64_t headerEnd, uint16_t samples,
                                      bool dataFollows, SampleNames& names) {
    bytes.seek(headerEnd);
    uint64_t data = 0;
    const std::size_t namesBefore = names.names.size();
    std::array<uint8_t, xmSampleHeadersRead * xmSampleHeader> block;
    for (std::size_t left = samples; left > 0;) {
        const std::size_t n = std::min(left, xmSampleHeadersRead);
        if (!bytes.readExact(block.data(), n * xmSampleHeader)) {
            names.names.resize(namesBefore);
            return std::nullopt;
        }
        for (std::size_t s = 0; s < n; ++s) {
            const auto header = std::span(block).subspan(s * xmSampleHeader, xmSampleHeader);
            data += sampleDataBytes(header);
            names.add(header.subspan(xmSampleName, xmNameLength));
        }
        left -= n;
    }
    return headerEnd + uint64_t{samples} * xmSampleHeader + (dataFollows ? data : 0);
}

// One instrument the walk found: where it starts, its header's size, its header (zeros past
// that size) and its sample count.
struct Instrument {
    std::size_t start = 0;
    uint32_t size = 0;
    std::array<uint8_t, xmUsualInstrumentHeader> header{};
    uint16_t samples = 0;
};

// Calls `each` for the instruments, at most `most` of them, until it answers false: past the
// patterns, then from one instrument to the next by the sizes its headers give, the names of
// their samples into `names`. True when the walk found every instrument the header counts.
template <typename Each>
bool walkInstruments(ByteView& bytes, int most, SampleNames& names, Each each) {
    uint16_t version = 0, patterns = 0, instruments = 0;
    uint32_t headerSize = 0;
    bytes.seek(xmVersion);
    bool found = bytes.readU16(version) && bytes.readU32(headerSize);
    bytes.seek(xmPatternCount);
    found = found && bytes.readU16(patterns) && bytes.readU16(instruments);
    const bool patternsFirst = version >= xmVersionPatternsFirst;
    bytes.seek(xmHeaderSize + std::size_t{headerSize});
    if (!found || (patternsFirst && !skipPatterns(bytes, patterns))) return false;
    const int count = std::min<int>(instruments, most);
    Instrument ins;
    for (int i = 0; i < count; ++i) {
        ins.start = bytes.pos();
        if (!bytes.readU32(ins.size) || bytes.size() - ins.start < xmNameAt + xmNameLength)
            return false;
        if (ins.size == 0) ins.size = xmUsualInstrumentHeader;
        ins.header.fill(0);
        bytes.seek(ins.start);
        bytes.readUpTo(ins.header.data(), std::min<std::size_t>(ins.size, ins.header.size()));
        ins.samples = static_cast<uint16_t>(ins.header[xmSampleCountAt] |
                                            ins.header[xmSampleCountAt + 1] << 8);
        if (!each(ins)) return false;
        auto end =
            instrumentEnd(bytes, uint64_t{ins.start} + ins.size, ins.samples, patternsFirst, names);
        if (!end) return false;
        bytes.seek(*end); // past the end, nothing more is read
        bytes.releaseBehind();
    }
    return count == instruments;
}

} // namespace

std::optional<uint8_t> xmChannels(ByteView& bytes) {
    return bytes.byteAt(xmChannelCount);
}

void readXmText(ByteView& bytes, SongTextBuffer& buf) {
    int line = 1;
    SampleNames samples;
    walkInstruments(bytes, mostNames, samples, [&](const Instrument& ins) {
        writeName(buf, line++, std::span(ins.header).subspan(xmNameAt, xmNameLength));
        return true;
    });
    // The sample names under the instrument names, a blank line between them, as far as the
    // buffer holds them.
    if (!samples.names.empty() && line < mostNames) {
        ++line; // left blank
        for (auto name = samples.names.begin(); name != samples.names.end() && line <= mostNames;
             ++name)
            writeName(buf, line++, *name);
    }
    buf.endAt(line);
}

bool xmTextFields(ByteView& bytes, TextFields& fields) {
    if (!addTextField(fields, bytes, xmTitle.offset, xmTitle.length) ||
        !addTextField(fields, bytes, xmTrackerName, xmTrackerNameLength))
        return false;
    bool held = true;
    SampleNames unused;
    const bool whole = walkInstruments(bytes, INT_MAX, unused, [&](const Instrument& ins) {
        held = ins.size >= xmNameAt + xmNameLength &&
               addTextField(fields, bytes, ins.start + xmNameAt, xmNameLength) &&
               addRecordFields(fields, bytes, ins.start + ins.size, ins.samples, xmSampleHeader,
                               xmSampleName, xmNameLength);
        return held;
    });
    return whole && held;
}

} // namespace bw

#include "modules/xm.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "modules/song_text_lines.h"

namespace bw {

namespace {

// Header fields, each 16-bit: the channel count, and the pattern count with the instrument
// count after it.
constexpr std::size_t xmChannelCount = 68;
constexpr std::size_t xmPatternCount = 70;
// The patterns begin here; each has 7 header bytes, then its 16-bit packed size.
constexpr std::size_t xmPatterns = 336;
constexpr std::size_t xmPatternSizeField = 7;
constexpr uint8_t xmInstrumentMark = 7;       // low byte of the usual header size 263
constexpr uint8_t xmEmptyInstrumentMark = 33; // an instrument without samples
constexpr std::size_t xmMarkRest = 3;         // the other bytes of the header size
constexpr std::size_t xmNameLength = 22;
constexpr std::size_t xmEmptyBody = 7;
constexpr std::size_t xmSampleLengthField = 237; // from the end of the name
constexpr std::size_t xmSampleHeaderRest = 38;
constexpr std::size_t xmSearchChunk = 10000;
// The searches of one walk look through at most this many chunks (32 MB) in all, so a huge
// module, or one that is mostly a hole, costs bounded time and memory to show.
constexpr int xmSearchChunks = 3200;
constexpr std::array<uint8_t, 4> xmHeaderSize{7, 1, 0, 0};

// Looks for the next instrument header from the position on, in chunks that follow each
// other without overlap; as in each chunk no place among its last four bytes is tested, a
// header there is not found. Found: the position is just after the four bytes. Not found: it
// is the end of the module, also when the walk's chunks are used up.
bool searchNextInstrument(ByteView& bytes, int& chunksLeft) {
    for (;;) {
        if (chunksLeft == 0) {
            bytes.seek(bytes.size());
            return false;
        }
        --chunksLeft;
        std::size_t chunkStart = bytes.pos();
        auto rest = bytes.rest();
        std::size_t n = std::min(rest.size(), xmSearchChunk);
        bytes.skip(n);
        if (n < xmHeaderSize.size()) return false;
        const uint8_t* block = rest.data();
        const std::size_t starts = n - xmHeaderSize.size(); // places 0 to n - 5
        std::size_t i = 0;
        while (i < starts) {
            const void* hit = std::memchr(block + i, xmHeaderSize[0], starts - i);
            if (!hit) break;
            i = static_cast<std::size_t>(static_cast<const uint8_t*>(hit) - block);
            if (std::equal(xmHeaderSize.begin() + 1, xmHeaderSize.end(), block + i + 1)) {
                bytes.seek(chunkStart + i + xmHeaderSize.size());
                return true;
            }
            ++i;
        }
        if (n < xmSearchChunk) return false;
        bytes.releaseBehind();
    }
}

enum class Step { stop, instrument, emptyInstrument };

// Finds where the instrument numbered `line` begins. A walk that has lost its place searches
// forward, but not for the last instrument the header counts.
Step nextInstrument(ByteView& bytes, int line, int instruments, int& searchChunksLeft) {
    uint8_t first;
    if (!bytes.readByte(first)) return Step::stop;
    if (first == xmInstrumentMark) {
        bytes.skip(xmMarkRest);
        return Step::instrument;
    }
    if (first == xmEmptyInstrumentMark) {
        bytes.skip(xmMarkRest);
        return Step::emptyInstrument;
    }
    if (line >= instruments) return Step::stop;
    // When nothing is found the walk is at the end and stops.
    searchNextInstrument(bytes, searchChunksLeft);
    return Step::instrument;
}

// Passes the instrument's body by its stored sizes; false when the module ends inside the
// sample length.
bool skipInstrumentBody(ByteView& bytes, Step step) {
    if (step == Step::emptyInstrument) {
        bytes.skip(xmEmptyBody);
        return true;
    }
    bytes.skip(xmSampleLengthField);
    uint16_t length;
    if (!bytes.readU16(length)) return false;
    bytes.skip(std::size_t{length} + xmSampleHeaderRest);
    return true;
}

// Passes the pattern data; false when the module ends inside a pattern header.
bool skipPatterns(ByteView& bytes, uint16_t patterns) {
    bytes.seek(xmPatterns);
    for (uint16_t i = 0; i < patterns; ++i) {
        bytes.skip(xmPatternSizeField);
        uint16_t size;
        if (!bytes.readU16(size)) return false;
        bytes.skip(size);
        bytes.releaseBehind();
    }
    return true;
}

} // namespace

std::optional<uint8_t> xmChannels(ByteView& bytes) {
    return bytes.byteAt(xmChannelCount);
}

void readXmText(ByteView& bytes, SongTextBuffer& buf) {
    int line = 1;
    uint16_t patterns = 0, instruments = 0;
    bytes.seek(xmPatternCount);
    if (bytes.readU16(patterns) && bytes.readU16(instruments) && skipPatterns(bytes, patterns)) {
        std::array<uint8_t, xmNameLength> name;
        int searchChunksLeft = xmSearchChunks;
        while (line <= mostNames) {
            Step step = nextInstrument(bytes, line, instruments, searchChunksLeft);
            if (step == Step::stop || bytes.atEnd()) break;
            if (!bytes.readExact(name.data(), name.size())) break;
            writeName(buf, line++, name);
            if (!skipInstrumentBody(bytes, step)) break;
        }
    }
    putEndMarks(buf, line);
}

} // namespace bw

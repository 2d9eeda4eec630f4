#include "formats/it.h"

#include <algorithm>
#include <array>
#include <bit>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/song_text_lines.h"

namespace bw {

namespace {

// Header fields, 16-bit unless said otherwise.
constexpr std::size_t itCounts = 0x20; // of orders, instruments, samples and patterns
constexpr std::size_t itFlags = 0x2C;
constexpr uint16_t itInstrumentMode = 4;
constexpr std::size_t itSpecial = 0x2E;
constexpr uint16_t itMessageAttached = 1;
constexpr std::size_t itMessageLength = 0x36; // then its 32-bit offset
// One pan byte per channel; from 128 on the channel is disabled.
constexpr std::size_t itChannelPan = 0x40;
constexpr std::size_t itMaxChannels = 64;
constexpr uint8_t itChannelDisabled = 128;
// One byte per order, then a 32-bit offset per instrument, per sample and per pattern.
constexpr std::size_t itOrders = 0xC0;
constexpr std::size_t itOffsetSize = 4;

constexpr std::array<uint8_t, 4> itInstrumentTag{'I', 'M', 'P', 'I'};
constexpr std::size_t itInstrumentName = 0x20; // in the old layout as in the new
constexpr std::array<uint8_t, 4> itSampleTag{'I', 'M', 'P', 'S'};
constexpr std::size_t itSampleName = 0x14;
constexpr std::size_t itNameLength = 26;
// Each sample and instrument record keeps a DOS file name after its tag.
constexpr std::size_t itFileName = 4, itFileNameLength = 12;

// A pattern: the 16-bit length of its packed data, the row count, 4 reserved bytes, the data.
constexpr std::size_t itPatternHeader = 8;
// A channel byte: 0 ends a row, else (byte - 1) & 63 is the channel, and this bit says that
// a new mask follows.
constexpr uint8_t itChannelMask = 63;
constexpr uint8_t itMaskFollows = 0x80;
// The bytes that the low four bits of a mask announce: a note, an instrument, a volume, a
// command with its value. The high four repeat the channel's last values and read nothing.
constexpr std::array<uint8_t, 16> itFieldBytes = [] {
    std::array<uint8_t, 16> sizes{};
    for (unsigned m = 0; m < 16; ++m)
        sizes[m] = static_cast<uint8_t>((m & 1) + (m >> 1 & 1) + (m >> 2 & 1) + 2 * (m >> 3 & 1));
    return sizes;
}();
// The walks of one probe go through at most this much pattern data, so a module whose
// pattern offsets point into one long pattern at many places costs bounded time.
constexpr std::size_t itPatternReach = 32 << 20;

constexpr uint8_t carriageReturn = 13, lineFeed = 10;

struct Counts {
    uint16_t orders = 0, instruments = 0, samples = 0, patterns = 0;
};

std::optional<Counts> readCounts(ByteView& bytes) {
    Counts c;
    bytes.seek(itCounts);
    if (!bytes.readU16(c.orders) || !bytes.readU16(c.instruments) || !bytes.readU16(c.samples) ||
        !bytes.readU16(c.patterns))
        return std::nullopt;
    return c;
}

std::size_t instrumentOffsets(const Counts& c) {
    return itOrders + c.orders;
}
std::size_t sampleOffsets(const Counts& c) {
    return instrumentOffsets(c) + itOffsetSize * c.instruments;
}
std::size_t patternOffsets(const Counts& c) {
    return sampleOffsets(c) + itOffsetSize * c.samples;
}

uint16_t u16At(ByteView& bytes, std::size_t at) {
    uint16_t v = 0;
    bytes.seek(at);
    bytes.readU16(v);
    return v;
}

// The packed data of the pattern at `at`, as far as its stated length and the file go.
std::span<const uint8_t> patternData(ByteView& bytes, std::size_t at) {
    bytes.seek(at);
    uint16_t length;
    if (!bytes.readU16(length)) return {};
    bytes.seek(at + itPatternHeader);
    return bytes.rest(length);
}

// Where the sample headers and, in instrument mode, the instrument headers lie, from the
// first one to the end of the last name; empty when they lie far apart.
struct Stretch {
    std::size_t at = 0, end = 0;
};
constexpr std::size_t itNamesAnnounced = 64 * 1024;
Stretch namesStretch(ByteView& bytes, const Counts& c) {
    const bool instrumentMode = u16At(bytes, itFlags) & itInstrumentMode;
    std::size_t first = SIZE_MAX, end = 0;
    auto cover = [&](std::size_t table, uint16_t count, std::size_t nameAt) {
        bytes.seek(table);
        uint32_t at;
        for (uint16_t i = 0; i < count && bytes.readU32(at); ++i) {
            first = std::min<std::size_t>(first, at);
            end = std::max(end, std::size_t{at} + nameAt + itNameLength);
        }
    };
    cover(sampleOffsets(c), c.samples, itSampleName);
    if (instrumentMode) cover(instrumentOffsets(c), c.instruments, itInstrumentName);
    if (first < end && end - first <= itNamesAnnounced) return {first, end};
    return {};
}

// A walk goes forward an entry at a time, and each entry's length depends on the one before,
// so a lone walk waits on every load. Eight walks over different patterns go side by side;
// the processor overlaps their chains. A lane holds one pattern's walk and, per channel, the
// length of an entry that repeats that channel's last mask, which is all a repeat needs.
constexpr std::size_t lanes = 8;
// A channel byte, a mask, a note, an instrument, a volume, a command and its value.
constexpr std::size_t longestEntry = 7;
// Steps taken between looks at the lanes' ends; a lane without a pattern walks this many
// row ends, which name nothing.
constexpr std::size_t roundSteps = 256;
constexpr std::array<uint8_t, roundSteps + 1> idleRowEnds{};

// Per channel, the length of an entry that repeats its last mask: 1 before any mask. A row's
// end has a slot of its own, which stays 1.
constexpr std::size_t rowEndSlot = itMaxChannels;
using RepeatLengths = std::array<uint8_t, itMaxChannels + 1>;
constexpr RepeatLengths noMasksYet = [] {
    RepeatLengths r{};
    r.fill(1);
    return r;
}();

// What a channel byte says, looked up rather than worked out: the slot of its channel and
// its channel as a bit.
constexpr auto byByte = [](auto f) {
    std::array<decltype(f(0u)), 256> t{};
    for (unsigned b = 0; b < 256; ++b) t[b] = f(b);
    return t;
};
constexpr auto channelSlot = byByte(
    [](unsigned b) { return static_cast<uint8_t>(b == 0 ? rowEndSlot : (b - 1) & itChannelMask); });
constexpr auto channelBit = byByte(
    [](unsigned b) { return b == 0 ? uint64_t{0} : uint64_t{1} << ((b - 1) & itChannelMask); });
// By a mask byte, the length of the entry that brings it: the channel byte, the mask and the
// fields; the entries that repeat it are one byte shorter.
constexpr auto newMaskLength =
    byByte([](unsigned m) { return static_cast<uint8_t>(2 + itFieldBytes[m & 15]); });

struct Lanes {
    std::array<const uint8_t*, lanes> at{}, end{};
    std::array<bool, lanes> busy{};
    std::array<RepeatLengths, lanes> repeats{};
};

// The channel bytes a walk has met. Marking one is a store; gathering the channels into one
// set of bits at each entry would chain every step of every lane through one register.
using ChannelBytesMet = std::array<uint8_t, 256>;

uint64_t channelsOf(const ChannelBytesMet& met) {
    uint64_t channels = 0;
    for (unsigned b = 1; b < met.size(); ++b)
        if (met[b]) channels |= channelBit[b];
    return channels;
}

// The channel bytes that name the last channel, after which no entry can raise the count.
bool lastChannelMet(const ChannelBytesMet& met) {
    return met[itMaxChannels] | met[itMaxChannels + 64] | met[itMaxChannels + 128];
}

// One entry at `at`, whose next byte is there: marks its channel byte, keeps what a new mask
// makes a repeat's length, and answers the entry's length. Nothing in it branches on the
// data, which no predictor could guess: the pick between a new mask and a repeat compiles to
// a conditional move.
inline std::size_t entry(const uint8_t* at, RepeatLengths& repeats, ChannelBytesMet& met) {
    const unsigned b = at[0];
    const unsigned follows = (b & itMaskFollows) != 0;
    uint8_t& repeat = repeats[channelSlot[b]];
    const unsigned fresh = newMaskLength[at[1]];
    const unsigned length = follows ? fresh : repeat;
    repeat = static_cast<uint8_t>(length - follows);
    met[b] = 1;
    return length;
}

// The read of the patterns takes in the sample and instrument headers when no more than this
// lies between them; a lone pattern's data is guessed to take no more than this.
constexpr std::size_t namesGap = 4096, lonePatternGuess = 2048;
constexpr std::size_t itLongestPattern = itPatternHeader + 0xFFFF;
// The next pattern's packed data until the patterns or the reach run out. Each distinct
// offset is walked once, in file order, as patterns that share an offset name the same
// channels.
class PatternSource {
  public:
    PatternSource(ByteView& bytes, std::size_t table, uint16_t count, Stretch names)
        : bytes_(bytes) {
        starts_.reserve(count);
        bytes.seek(table);
        uint32_t at;
        for (uint16_t i = 0; i < count && bytes.readU32(at); ++i)
            if (at != 0) starts_.push_back(at); // 0: an empty pattern
        std::sort(starts_.begin(), starts_.end());
        starts_.erase(std::unique(starts_.begin(), starts_.end()), starts_.end());
        if (starts_.empty()) return;
        // Trackers write the patterns one after the other, and the sample and instrument
        // headers just before them: all of them come in one read, which runs on past the
        // last pattern's header by twice the patterns' mean length so that its data comes
        // too.
        std::size_t first = starts_.front();
        const std::size_t last = starts_.back() + itPatternHeader;
        const std::size_t mean =
            starts_.size() > 1 ? (starts_.back() - first) / (starts_.size() - 1) : lonePatternGuess;
        if (names.at < names.end && names.at < first && first - names.end <= namesGap)
            first = names.at;
        bytes.willRead(first, last + 2 * std::min(mean, itLongestPattern) - first);
    }

    std::optional<std::span<const uint8_t>> next() {
        while (index_ < starts_.size() && reach_ > 0) {
            std::span<const uint8_t> data = patternData(bytes_, starts_[index_++]);
            data = data.first(std::min(data.size(), reach_));
            reach_ -= data.size();
            if (!data.empty()) return data;
        }
        return std::nullopt;
    }

  private:
    ByteView& bytes_;
    std::vector<uint32_t> starts_;
    std::size_t index_ = 0;
    std::size_t reach_ = itPatternReach;
};

// Brings lane k to at least a longest entry before its end, walking the last few entries
// one by one and taking the next pattern when its own is done. False when no pattern is
// left for it.
bool settle(Lanes& w, std::size_t k, PatternSource& source, ChannelBytesMet& met) {
    for (;;) {
        if (w.busy[k]) {
            const uint8_t*& at = w.at[k];
            if (static_cast<std::size_t>(w.end[k] - at) >= longestEntry) return true;
            while (w.end[k] - at >= 2) {
                std::size_t length = entry(at, w.repeats[k], met);
                if (length >= static_cast<std::size_t>(w.end[k] - at)) break;
                at += length;
            }
            if (w.end[k] - at == 1 && *at != 0) // a last channel byte, its mask cut off
                met[*at] = 1;
            w.busy[k] = false;
        }
        auto data = source.next();
        if (!data) return false;
        w.at[k] = data->data();
        w.end[k] = data->data() + data->size();
        w.repeats[k] = noMasksYet;
        w.busy[k] = true;
    }
}

// The channels that the patterns name, as a set of bits.
uint64_t channelsNamed(PatternSource& source) {
    ChannelBytesMet met{};
    Lanes w;
    for (;;) {
        std::size_t steps = roundSteps;
        bool any = false;
        for (std::size_t k = 0; k < lanes; ++k)
            if (settle(w, k, source, met)) {
                any = true;
                steps =
                    std::min(steps, static_cast<std::size_t>(w.end[k] - w.at[k]) / longestEntry);
            } else
                w.at[k] = idleRowEnds.data();
        if (!any || lastChannelMet(met)) return channelsOf(met);
        // Every lane holds `steps` longest entries, so no step reads past its pattern. A step
        // of every lane is written out, so that each lane's place stays in a register.
        std::array<const uint8_t*, lanes> at = w.at;
        for (std::size_t s = 0; s < steps; ++s) [&]<std::size_t... K>(std::index_sequence<K...>) {
                ((at[K] += entry(at[K], w.repeats[K], met)), ...);
            }
        (std::make_index_sequence<lanes>{});
        w.at = at;
    }
}

// The channels whose pan byte leaves them enabled.
uint8_t enabledChannels(ByteView& bytes) {
    std::array<uint8_t, itMaxChannels> pan{};
    bytes.seek(itChannelPan);
    bytes.readUpTo(pan.data(), pan.size());
    return static_cast<uint8_t>(
        std::count_if(pan.begin(), pan.end(), [](uint8_t b) { return b < itChannelDisabled; }));
}

// Writes the 26-byte names of the records the offset table lists, from line `line` on; a
// record outside the file or without its tag is passed over. False when the file ends
// inside the table or a name: nothing after it is read.
bool readNames(ByteView& bytes, SongTextBuffer& buf, int& line, std::size_t table, uint16_t count,
               const std::array<uint8_t, 4>& tag, std::size_t nameAt) {
    for (uint16_t i = 0; i < count && line <= mostNames; ++i) {
        bytes.seek(table + itOffsetSize * i);
        uint32_t at;
        if (!bytes.readU32(at)) return false;
        std::array<uint8_t, 4> seen;
        bytes.seek(at);
        if (!bytes.readExact(seen.data(), seen.size()) || seen != tag) continue;
        std::array<uint8_t, itNameLength> name;
        bytes.seek(at + nameAt);
        if (!bytes.readExact(name.data(), name.size())) return false;
        writeName(buf, line++, name);
    }
    return true;
}

// Writes one message line from `line` on, 32 characters to a screen line.
void writeMessageLine(SongTextBuffer& buf, int& line, std::span<const uint8_t> text) {
    constexpr std::size_t width = BoundedString<32>::maxLength;
    std::size_t from = 0;
    do {
        if (line > mostNames) return;
        writeName(buf, line++, text.subspan(from, std::min(width, text.size() - from)));
        from += width;
    } while (from < text.size());
}

// The message's lines, ended by a carriage return, a line feed or both. It ends at its
// stated length or a zero byte; a last line the file does not hold to its end is left out.
void readMessage(ByteView& bytes, SongTextBuffer& buf, int& line) {
    if (!(u16At(bytes, itSpecial) & itMessageAttached)) return;
    bytes.seek(itMessageLength);
    uint16_t length;
    uint32_t offset;
    if (!bytes.readU16(length) || !bytes.readU32(offset)) return;
    bytes.seek(offset);
    std::span<const uint8_t> text = bytes.rest(length);
    bool whole = text.size() >= length;
    if (auto zero = std::find(text.begin(), text.end(), 0); zero != text.end()) {
        text = text.first(static_cast<std::size_t>(zero - text.begin()));
        whole = true;
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size() && line <= mostNames; ++i) {
        if (text[i] != carriageReturn && text[i] != lineFeed) continue;
        writeMessageLine(buf, line, text.subspan(start, i - start));
        if (text[i] == carriageReturn && i + 1 < text.size() && text[i + 1] == lineFeed) ++i;
        start = i + 1;
    }
    if (whole && start < text.size()) writeMessageLine(buf, line, text.subspan(start));
}

} // namespace

std::optional<uint8_t> itChannels(ByteView& bytes) {
    if (bytes.size() < itChannelPan + itMaxChannels) return std::nullopt;
    auto counts = readCounts(bytes);
    if (!counts) return std::nullopt;
    PatternSource source(bytes, patternOffsets(*counts), counts->patterns,
                         namesStretch(bytes, *counts));
    const uint64_t seen = channelsNamed(source);
    const int highest = std::bit_width(seen) - 1;
    if (highest >= 0) return static_cast<uint8_t>(highest + 1);
    return enabledChannels(bytes);
}

void readItText(ByteView& bytes, SongTextBuffer& buf) {
    int line = 1;
    if (auto counts = readCounts(bytes)) {
        readMessage(bytes, buf, line);
        bool instrumentMode = u16At(bytes, itFlags) & itInstrumentMode;
        if (Stretch names = namesStretch(bytes, *counts); names.at < names.end)
            bytes.willRead(names.at, names.end - names.at);
        if (readNames(bytes, buf, line, sampleOffsets(*counts), counts->samples, itSampleTag,
                      itSampleName) &&
            instrumentMode)
            readNames(bytes, buf, line, instrumentOffsets(*counts), counts->instruments,
                      itInstrumentTag, itInstrumentName);
    }
    buf.endAt(line);
}

bool itTextFields(ByteView& bytes, TextFields& fields) {
    auto counts = readCounts(bytes);
    if (!counts || !addTextField(fields, bytes, itTitle.offset, itTitle.length)) return false;
    if (u16At(bytes, itSpecial) & itMessageAttached) {
        bytes.seek(itMessageLength);
        uint16_t length;
        uint32_t offset;
        if (!bytes.readU16(length) || !bytes.readU32(offset) ||
            !addTextField(fields, bytes, offset, length))
            return false;
    }
    // A record is text only where its tag says what it is.
    auto records = [&](std::size_t table, uint16_t count, const std::array<uint8_t, 4>& tag,
                       std::size_t nameAt) {
        for (uint16_t i = 0; i < count; ++i) {
            bytes.seek(table + itOffsetSize * i);
            uint32_t at;
            std::array<uint8_t, 4> seen;
            if (!bytes.readU32(at)) return false;
            bytes.seek(at);
            if (at == 0 || !bytes.readExact(seen.data(), seen.size()) || seen != tag) continue;
            if (!addTextField(fields, bytes, at + itFileName, itFileNameLength) ||
                !addTextField(fields, bytes, at + nameAt, itNameLength))
                return false;
        }
        return true;
    };
    return records(sampleOffsets(*counts), counts->samples, itSampleTag, itSampleName) &&
           records(instrumentOffsets(*counts), counts->instruments, itInstrumentTag,
                   itInstrumentName);
}

} // namespace bw

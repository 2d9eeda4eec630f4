#include <gtest/gtest.h>

#include <chrono>

#include "formats/loader.h"
#include "formats/module_fixtures.h"
#include "formats/probe.h"
#include "formats/song_text_expect.h"

namespace bw::test {
namespace {

constexpr uint8_t unchanged = 99;

SongRecord probedIt(const Bytes& bytes) {
    SongRecord r;
    r.ext = "IT";
    r.channels = unchanged;
    probeHeader(bytes.view(), r);
    return r;
}

TEST(It, TitleIsTheSongNameUpToItsFirstZero) {
    struct Case {
        const char* what;
        Bytes name;
        std::string title;
    } cases[] = {
        {"zero inside", Bytes().put(0, {'A', 'B', 'C', 0, 'D', 'E', 'F'}), "ABC"},
        {"all 26 bytes", Bytes(30, 'n').put(0, marked("full", 26)), marked("full", 26)},
        {"control bytes kept", Bytes().put(0, {'a', 7, 13, 0xB0}), "a\x07\x0d\xb0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ItModule it(0, 0, 0);
        it.bytes.put(4, c.name.span());
        EXPECT_EQ(probedIt(it.bytes).title.view(), shown(c.title));
    }
}

// One more than the highest channel the packed data names; a mask's data bytes and those a
// repeated mask announces are passed over, never read as channels.
TEST(It, ChannelsFromThePatternData) {
    struct Case {
        const char* what;
        std::vector<std::vector<uint8_t>> patterns; // empty: offset 0
        uint8_t channels;
    } cases[] = {
        {"by a mask entry", {{0x83, 0x01, 60, 0x8A, 0x01, 60, 0x82, 0x00, 0}}, 10},
        {"by a repeat entry", {{0x85, 0x00, 0x20, 0}}, 32},
        {"mask data passed over", {{0x81, 0x0F, 0x40, 0x40, 0x40, 0x40, 0x40, 0}}, 1},
        {"repeated mask's data passed over",
         {{0x81, 0x01, 60, 0, 0x01, 0x7F, 0, 0x01, 0x50, 0}},
         1},
        {"repeat bits read nothing", {{0x81, 0xF0, 0x83, 0x00, 0}}, 3},
        {"in the last pattern", {{0x81, 0, 0}, {0x82, 0, 0}, {0x90, 0, 0}}, 16},
        {"at most 64", {{0xC0, 0x00, 0}}, 64},
        {"mask missing at the end", {{0x81, 0x01, 60, 0x87}}, 7},
        {"an empty pattern beside a used one", {{}, {0x84, 0, 0}}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ItModule it(0, 0, static_cast<uint16_t>(c.patterns.size()));
        for (std::size_t i = 0; i < c.patterns.size(); ++i)
            if (!c.patterns[i].empty())
                it.addPattern(static_cast<int>(i), Bytes().put(0, c.patterns[i]),
                              static_cast<uint16_t>(c.patterns[i].size()));
        EXPECT_EQ(probedIt(it.bytes).channels, c.channels);
    }
}

// Only the packed bytes within the stated length and the file count; without any channel
// named there, the channels whose pan byte is below 128 do, and a channel marked disabled
// still counts when a pattern uses it.
TEST(It, ChannelsWhereThePatternDataEnds) {
    auto fivePans = [](ItModule& it) {
        it.bytes.fill(64, 64, 160).put(64, {0, 32, 64, 127, 128}).put(64 + 40, {100});
        return it.bytes;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        uint8_t channels;
    } cases[] = {
        {"past the stated length",
         [&] {
             ItModule it(0, 0, 1);
             return fivePans(it.addPattern(0, Bytes().put(0, {0x82, 0, 0, 0xA0, 0, 0}), 3));
         }(),
         2},
        {"cut short by the file's end",
         [&] {
             ItModule it(0, 0, 1);
             it.addPattern(0, Bytes().put(0, {0x82, 0, 0, 0xA0, 0, 0}), 6);
             return fivePans(it).resize(it.bytes.size() - 3);
         }(),
         2},
        {"offset past the end",
         [&] {
             ItModule it(0, 0, 2);
             it.addPattern(1, {0x83, 0, 0});
             it.bytes.u32(it.patternEntry(0), 1 << 20);
             return fivePans(it);
         }(),
         3},
        {"header past the end",
         [&] {
             ItModule it(0, 0, 1);
             it.bytes.u32(it.patternEntry(0), static_cast<uint32_t>(it.bytes.size() - 1));
             return fivePans(it);
         }(),
         5},
        {"no patterns: the pan table",
         [&] {
             ItModule it(0, 0, 0);
             return fivePans(it);
         }(),
         5},
        {"only empty patterns: the pan table",
         [&] {
             ItModule it(0, 0, 2);
             return fivePans(it.addPattern(1, {0, 0, 0}));
         }(),
         5},
        {"a disabled channel in use",
         [&] {
             ItModule it(0, 0, 1);
             return fivePans(it.addPattern(0, {0x89, 0x00, 0}));
         }(),
         9},
        {"all 64 enabled, two used",
         [&] {
             ItModule it(0, 0, 1);
             return it.addPattern(0, {0x81, 0x00, 0x82, 0x00, 0}).bytes;
         }(),
         2},
        {"cut before the pan table ends", ItModule(0, 0, 0).bytes.prefix(0x7F), unchanged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(probedIt(c.bytes).channels, c.channels);
    }
}

// Rows of `rows` entries over channels 0 to `channels` - 1, new masks and repeats mixed, so
// that the walk passes over field bytes of every length.
Bytes rowsOf(int rows, int channels, uint8_t fill) {
    Bytes b;
    std::array<uint8_t, 64> last{};
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < channels; ++c) {
            uint8_t mask = last[c];
            if ((r + c) % 3 == 0)
                b.add({static_cast<uint8_t>(c + 1)});
            else {
                mask = last[c] = static_cast<uint8_t>((r + c) % 16);
                b.add({static_cast<uint8_t>(0x80 | (c + 1)), mask});
            }
            b.addFill((mask & 1) + (mask >> 1 & 1) + (mask >> 2 & 1) + 2 * (mask >> 3 & 1), fill);
        }
        b.add({0});
    }
    return b;
}

// Long patterns, many of them, of different lengths: the channel the whole song names,
// wherever its highest entry lies, and no pattern's masks carried into the next.
TEST(It, ChannelsOfManyLongPatterns) {
    struct Case {
        const char* what;
        int patterns, withHighest;
        Bytes highest;
        uint8_t channels;
    } cases[] = {
        {"in the first of many", 20, 0, Bytes().put(0, {0x8C, 0x00, 0}), 12},
        {"in the last of many", 20, 19, Bytes().put(0, {0x8C, 0x00, 0}), 12},
        {"by a repeat at a pattern's end", 11, 9, Bytes().put(0, {0x8E, 0x00, 0, 0x0E}), 14},
        // With the masks of another pattern, the repeat would pass over the channel byte.
        {"a repeat before any mask reads nothing", 17, 16, Bytes().put(0, {0x03, 0x8B, 0x00, 0}),
         11},
        {"the 64th stops nothing it should not", 12, 5, Bytes().put(0, {0xC0, 0x00, 0}), 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ItModule it(0, 0, static_cast<uint16_t>(c.patterns));
        for (int i = 0; i < c.patterns; ++i) {
            // Every pattern ends by giving the third channel a mask of five field bytes.
            const bool here = i == c.withHighest, first = here && i % 2 == 0;
            Bytes data = first ? c.highest : Bytes();
            data.put(data.size(), rowsOf(20 + 7 * i, 4 + i % 5, 0x8F).span());
            data.add({0x83, 0x0F, 1, 2, 3, 4, 5, 0});
            if (here && !first) data.put(data.size(), c.highest.span());
            it.addPattern(i, data, static_cast<uint16_t>(data.size()));
        }
        EXPECT_EQ(probedIt(it.bytes).channels, c.channels);
    }
}

// A hostile module: 65,535 pattern offsets, all at one pattern of 64 KB that names channels
// up to 20 only at its end. It is probed in bounded time, with the channel it names.
TEST(It, ManyOffsetsToOneLongPatternProbeInBoundedTime) {
    ItModule it(0, 0, 65535);
    Bytes data = rowsOf(1270, 12, 0x11);
    ASSERT_LT(data.size(), 65000u);
    data.add({0x94, 0x00, 0});
    it.addPattern(0, data, static_cast<uint16_t>(data.size()));
    const uint32_t at = static_cast<uint32_t>(it.bytes.size() - data.size() - 8);
    for (int i = 1; i < 65535; ++i) it.bytes.u32(it.patternEntry(i), at);
    const auto start = std::chrono::steady_clock::now();
    const uint8_t channels = probedIt(it.bytes).channels;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(channels, 20);
    EXPECT_LT(seconds, 0.5);
}

// The rule read plainly, one entry after another, for bytes of any kind.
int plainChannelCount(std::span<const uint8_t> file, uint16_t patterns, std::size_t table) {
    auto at = [&](std::size_t i) -> unsigned { return i < file.size() ? file[i] : 0; };
    int highest = -1;
    for (uint16_t p = 0; p < patterns; ++p) {
        std::size_t entry = table + 4 * std::size_t{p};
        if (entry + 4 > file.size()) break;
        std::size_t start =
            at(entry) | at(entry + 1) << 8 | at(entry + 2) << 16 | std::size_t{at(entry + 3)} << 24;
        if (start == 0 || start + 2 > file.size()) continue;
        std::size_t end = std::min(file.size(), start + 8 + (at(start) | at(start + 1) << 8));
        std::array<unsigned, 64> mask{};
        for (std::size_t pos = start + 8; pos < end;) {
            unsigned b = at(pos++);
            if (b == 0) continue;
            unsigned channel = (b - 1) & 63;
            highest = std::max(highest, static_cast<int>(channel));
            if (b & 0x80) {
                if (pos >= end) break;
                mask[channel] = at(pos++);
            }
            unsigned m = mask[channel];
            pos += (m & 1) + (m >> 1 & 1) + (m >> 2 & 1) + 2 * (m >> 3 & 1);
        }
    }
    return highest + 1;
}

// Hostile pattern data: any bytes, lengths past the file's end, shared and empty patterns,
// files cut anywhere. The count is always the one the plain reading gives.
TEST(It, ChannelsOfAnyBytesAsThePlainReadingCounts) {
    uint32_t seed = 12345;
    auto next = [&](uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % below;
    };
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const uint16_t patterns = static_cast<uint16_t>(next(30));
        ItModule it(0, 0, patterns);
        for (int i = 0; i < patterns; ++i) {
            if (next(8) == 0) continue; // offset 0
            Bytes data;
            const uint32_t size = next(4) == 0 ? next(12) : next(2500);
            const uint32_t kind = next(3); // channel bytes small, any, or mostly new masks
            for (uint32_t j = 0; j < size; ++j)
                data.add(
                    {static_cast<uint8_t>(kind == 0   ? next(20)
                                          : kind == 1 ? next(256)
                                                      : (next(2) ? 0x80 | next(24) : next(16)))});
            it.addPattern(i, data, static_cast<uint16_t>(next(6) == 0 ? next(65536) : size));
        }
        if (patterns > 1 && next(4) == 0) // two offsets to the same pattern
            it.bytes.u32(it.patternEntry(0), [&] {
                std::span<const uint8_t> b = it.bytes.span();
                std::size_t e = it.patternEntry(patterns - 1);
                return uint32_t{b[e]} | uint32_t{b[e + 1]} << 8 | uint32_t{b[e + 2]} << 16 |
                       uint32_t{b[e + 3]} << 24;
            }());
        if (next(3) == 0)
            it.bytes.resize(0x80 + next(static_cast<uint32_t>(it.bytes.size() - 0x80)));
        const int plain = plainChannelCount(it.bytes.span(), patterns, it.patternEntry(0));
        EXPECT_EQ(probedIt(it.bytes).channels, plain > 0 ? plain : 64);
    }
}

std::vector<std::string> shownLines(std::initializer_list<std::string> lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) out.push_back(shown(l));
    return out;
}

TEST(It, MessageLineByLine) {
    const std::string forty = marked("forty characters of one message line", 40);
    struct Case {
        const char* what;
        std::string text;
        std::optional<uint16_t> length;
        std::vector<std::string> lines;
    } cases[] = {
        {"carriage returns", "one\rtwo\r\rfour\r", {}, shownLines({"one", "two", "", "four"})},
        {"line feeds and both", "one\ntwo\r\nthree", {}, shownLines({"one", "two", "three"})},
        {"a long line goes on",
         forty + "\rnext",
         {},
         {forty.substr(0, 32), shown(forty.substr(32)), shown("next")}},
        {"a zero ends it", std::string("one\rtwo\0three", 13), {}, shownLines({"one", "two"})},
        {"the length counts a closing zero", std::string("one\0", 4), 4, shownLines({"one"})},
        {"the stated length ends it", "one\rtwo\rthree", 5, shownLines({"one", "t"})},
        {"names filtered",
         "a\x07"
         "b\x08"
         "c\tz",
         {},
         shownLines({"a b c\tz"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ItModule it(0, 1, 0);
        it.addMessage(c.text, c.length).addSample(0, "sample");
        std::vector<std::string> lines = c.lines;
        lines.push_back(shown("sample"));
        EXPECT_EQ(songText(read("IT", it.bytes)), lines);
    }
}

// A message that is not attached, or that the file does not hold, leaves the names alone;
// of a message cut by the file's end the lines it holds to their end stay.
TEST(It, MessageThatIsNotThere) {
    ItModule detached(0, 1, 0);
    detached.addMessage("hidden").addSample(0, "sample");
    detached.bytes.u16(46, 2);
    EXPECT_EQ(songText(read("IT", detached.bytes)), shownLines({"sample"}));

    ItModule past(0, 1, 0);
    past.addSample(0, "sample").addMessage("gone");
    past.bytes.u32(56, 1 << 20);
    EXPECT_EQ(songText(read("IT", past.bytes)), shownLines({"sample"}));

    ItModule cut(0, 1, 0);
    cut.addSample(0, "sample").addMessage("kept\rcut in two", 40);
    EXPECT_EQ(songText(read("IT", cut.bytes)), shownLines({"kept", "sample"}));
}

// Samples in sample order, then instruments in instrument mode only; the instrument name
// stands at 0x20 in both layouts. A zero inside a name is a blank and the text after it stays.
TEST(It, SampleAndInstrumentNames) {
    for (uint16_t compatible : {0x100, 0x214}) {
        for (bool instrumentMode : {true, false}) {
            SCOPED_TRACE(std::to_string(compatible) + (instrumentMode ? " instruments" : ""));
            ItModule it(2, 2, 0);
            it.bytes.u16(42, compatible).u16(44, instrumentMode ? 0x0D : 0x09);
            it.addInstrument(1, marked("second instrument", 26))
                .addSample(0, marked("first sample", 26))
                .addInstrument(0, marked("first instrument", 26))
                .addSample(1, std::string("kick\0drum", 9));
            std::vector<std::string> lines = shownLines({marked("first sample", 26), "kick drum"});
            if (instrumentMode)
                for (const char* name : {"first instrument", "second instrument"})
                    lines.push_back(shown(marked(name, 26)));
            SongTextBuffer buf = read("IT", it.bytes);
            EXPECT_EQ(songText(buf), lines);
            EXPECT_TRUE(endMarksFrom(buf, static_cast<int>(lines.size()) + 1));
        }
    }
}

// A record outside the file or without its tag is passed over; a name the file does not hold
// in full ends the reading.
TEST(It, RecordsThatAreNotThere) {
    ItModule it(1, 4, 0);
    it.addSample(0, "first").addSample(2, "third").addInstrument(0, "instrument");
    it.bytes.u32(it.sampleEntry(1), 1 << 20).u32(it.sampleEntry(3), 0); // the header: no tag
    EXPECT_EQ(songText(read("IT", it.bytes)), shownLines({"first", "third", "instrument"}));

    ItModule cut(1, 2, 0);
    cut.addInstrument(0, "instrument").addSample(0, "first").addSample(1, "second");
    SongTextBuffer buf = read("IT", cut.bytes.prefix(cut.bytes.size() - 80 + 0x14 + 25));
    EXPECT_EQ(songText(buf), shownLines({"first"}));
    EXPECT_TRUE(endMarksFrom(buf, 2));
}

TEST(It, At4095LinesTheTextEnds) {
    ItModule samples(0, 4100, 0);
    for (int i = 0; i < 4100; ++i) samples.addSample(i, "sample " + std::to_string(i + 1));
    SongTextBuffer buf = read("IT", samples.bytes);
    auto lines = songText(buf);
    ASSERT_EQ(lines.size(), 4095u);
    EXPECT_EQ(lines.back(), shown("sample 4095"));
    EXPECT_TRUE(endMarksFrom(buf, 4096));

    // A long message hides no name after it, as far as the buffer goes.
    for (const auto& [messageLines, shownSamples] : {std::pair{632, 10}, {4090, 5}}) {
        SCOPED_TRACE(messageLines);
        ItModule message(0, 10, 0);
        std::string text;
        for (int i = 0; i < messageLines; ++i) text += "line\r";
        message.addMessage(text);
        for (int i = 0; i < 10; ++i) message.addSample(i, "sample " + std::to_string(i + 1));
        lines = songText(read("IT", message.bytes));
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(messageLines + shownSamples));
        EXPECT_EQ(lines[messageLines - 1], shown("line"));
        EXPECT_EQ(lines.back(), shown("sample " + std::to_string(shownSamples)));
    }
}

} // namespace
} // namespace bw::test

#include <gtest/gtest.h>

#include "formats/loader.h"
#include "formats/module_fixtures.h"
#include "formats/song_text_expect.h"

namespace bw::test {
namespace {

std::vector<std::string> shownNames(const std::vector<std::string>& names) {
    std::vector<std::string> lines;
    for (const auto& n : names) lines.push_back(shown(n));
    return lines;
}

const std::string lead = marked("lead", 22), bass = marked("bass", 22), pad = marked("pad", 22);

// Every instrument is passed by the sizes its headers give, the patterns by theirs, so each
// name is found however the instruments before it are laid out; the sample data, which here
// would show as lines of 's', is never taken for a header.
TEST(Xm, EveryNameFoundByTheDeclaredSizes) {
    struct Case {
        const char* what;
        XmLayout layout;
        std::vector<XmInstrument> instruments;
        std::vector<std::string> lines;
        uint16_t counted = 0; // 0: as many as there are
    } cases[] = {
        {"an empty instrument with a full 263-byte header, then a full one",
         {},
         {{.name = lead}, {.name = bass, .samples = {500}}, {.name = pad}},
         {lead, bass, pad}},
        {"several samples in an instrument",
         {},
         {{.name = lead, .samples = {300, 0, 7, 1200, 16}, .sampleNames = {"", "", "", "", "s5"}},
          {.name = bass, .samples = {20, 20}, .sampleNames = {"s6"}}},
         {lead, bass, "", "s5", "s6"}},
        {"a sample of 70,000 bytes",
         {},
         {{.name = lead, .samples = {70000}}, {.name = bass, .samples = {10}}},
         {lead, bass}},
        {"a 33-byte empty instrument",
         {},
         {{.name = lead, .headerSize = 33}, {.name = bass, .samples = {10}}},
         {lead, bass}},
        {"a header larger than 276 bytes", {.headerSize = 400}, {{.name = lead}}, {lead}},
        {"a header smaller than 276 bytes", {.headerSize = 20}, {{.name = lead}}, {lead}},
        {"pattern headers of 13 bytes", {.patternHeader = 13}, {{.name = lead}}, {lead}},
        {"an instrument header size of 0 stands for 263",
         {},
         {{.name = lead, .samples = {50}, .storedSize = 0}, {.name = bass}},
         {lead, bass}},
        {"an instrument header past the usual 263 bytes",
         {},
         {{.name = lead, .samples = {50}, .headerSize = 300}, {.name = bass}},
         {lead, bass}},
        {"sample headers are 40 bytes whatever the instrument says",
         {},
         {{.name = lead, .samples = {9, 9}, .sampleNames = {"", "s2"}, .sampleHeaderSize = 0},
          {.name = bass, .samples = {9}, .sampleHeaderSize = 18},
          {.name = pad, .samples = {9}, .sampleHeaderSize = 400}},
         {lead, bass, pad, "", "s2"}},
        {"ADPCM sample data is half the length and a table",
         {},
         {{.name = lead, .samples = {1001}, .sampleNames = {"packed"}, .adpcm = true},
          {.name = bass}},
         {lead, bass, "", "packed"}},
        {"before version 1.04 the instruments come first and their data at the end",
         {.version = 0x0103},
         {{.name = lead, .samples = {5000}, .dataLater = true},
          {.name = bass, .samples = {5000}, .sampleNames = {"bass hit"}, .dataLater = true}},
         {lead, bass, "", "bass hit"}},
        {"the last instrument",
         {},
         {{.name = lead, .samples = {100, 100}},
          {.name = bass, .headerSize = 33},
          {.name = pad, .samples = {100}}},
         {lead, bass, pad}},
        {"a count larger than the file holds",
         {},
         {{.name = lead}, {.name = bass, .samples = {8}}},
         {lead, bass},
         9},
        {"a count smaller than the file holds", {}, {{.name = lead}, {.name = bass}}, {lead}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const uint16_t counted =
            c.counted ? c.counted : static_cast<uint16_t>(c.instruments.size());
        Bytes b = xmHeader(3, counted, 700, c.layout);
        for (const auto& ins : c.instruments) addXmInstrument(b, ins);
        if (c.layout.version < 0x0104) b.addFill(3 * (9 + 700) + 10000, 's');
        SongTextBuffer buf = read("XM", b);
        EXPECT_EQ(songText(buf), shownNames(c.lines));
        EXPECT_TRUE(endMarksFrom(buf, static_cast<int>(c.lines.size()) + 1));
    }
}

// An instrument whose sizes run past the end of the file shows its name and ends the walk,
// though what follows its header might read as another instrument.
TEST(Xm, SizesPastTheEndEndTheWalkAfterTheName) {
    struct Case {
        const char* what;
        XmInstrument broken;
        std::size_t cut; // bytes of the broken instrument the file does not hold
    } cases[] = {
        {"sample data", {.name = bass, .samples = {10, 100000}}, 99000},
        {"sample headers", {.name = bass, .samples = std::vector<uint32_t>(40, 0)}, 30 * 40},
        {"the instrument header", {.name = bass, .storedSize = 100000}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = xmHeader(1, 4, 30);
        addXmInstrument(b, lead, 20);
        addXmInstrument(b, c.broken).resize(b.size() - c.cut);
        addXmEmptyInstrument(b, pad);
        addXmEmptyInstrument(b, pad);
        EXPECT_EQ(songText(read("XM", b)), shownNames({lead, bass}));
    }
}

// A pattern header that runs past the end, or is shorter than its own fields, leaves no
// place where an instrument could be told from pattern bytes: no names.
TEST(Xm, BrokenPatternHeaderShowsNoNames) {
    for (uint32_t length : {0u, 7u, 100000u}) {
        SCOPED_TRACE(length);
        Bytes b = xmHeader(2, 2, 40);
        b.u32(336 + 9 + 40, length);
        addXmEmptyInstrument(b, lead);
        addXmEmptyInstrument(b, bass);
        SongTextBuffer buf = read("XM", b);
        EXPECT_TRUE(endMarksFrom(buf, 1));
    }
}

TEST(Xm, XmWithoutInstrumentsShowsNothing) {
    SongTextBuffer buf = read("XM", xmHeader(2, 0, 30));
    EXPECT_TRUE(endMarksFrom(buf, 1));
}

TEST(Xm, XmPatternCountsAboveTheUsual255) {
    Bytes many = xmHeader(300, 1, 4);
    addXmEmptyInstrument(many, lead);
    EXPECT_EQ(songText(read("XM", many)), shownNames({lead}));

    Bytes claimed = many;
    claimed.u16(70, 1000); // more than the file holds
    SongTextBuffer buf = read("XM", claimed);
    EXPECT_TRUE(endMarksFrom(buf, 1));
}

TEST(Xm, XmWalkStopsAfter4095Names) {
    for (uint16_t counted : {4095, 4096, 5000, 65535}) {
        SCOPED_TRACE(counted);
        Bytes b = xmHeader(0, counted);
        for (int i = 1; i <= 4100; ++i)
            addXmInstrument(b, {.name = marked("i" + std::to_string(i), 22),
                                .samples = {3},
                                .sampleNames = {"s" + std::to_string(i)}});
        SongTextBuffer buf = read("XM", b);
        auto lines = songText(buf);
        ASSERT_EQ(lines.size(), 4095u); // no room for a sample name under them
        EXPECT_EQ(lines.front(), shown(marked("i1", 22)));
        EXPECT_EQ(lines.back(), shown(marked("i4095", 22)));
        EXPECT_TRUE(endMarksFrom(buf, 4096));
    }
}

// The sample names that are not blank follow the instrument names under one blank line, each
// instrument's in its order; an XM whose samples are all blank shows its instruments alone.
TEST(Xm, SampleNamesUnderTheInstrumentNames) {
    const std::string kick = marked("kick", 22), snare = marked("snare", 22);
    struct Case {
        const char* what;
        std::vector<XmInstrument> instruments;
        std::vector<std::string> lines;
    } cases[] = {
        {"each instrument's in its order, an empty instrument between",
         {{.name = lead, .samples = {10, 10, 10}, .sampleNames = {kick, "", snare}},
          {.name = pad},
          {.name = bass, .samples = {5}, .sampleNames = {"sub"}}},
         {lead, pad, bass, "", kick, snare, "sub"}},
        {"all blank",
         {{.name = lead, .samples = {10, 10}}, {.name = bass, .samples = {5}}},
         {lead, bass}},
        {"blanks, zeros and control bytes are blank",
         {{.name = lead,
           .samples = {1, 1, 1},
           .sampleNames = {std::string(22, ' '), std::string("\x07\x08\x0a\x0d \0", 6), "x"}}},
         {lead, "", "x"}},
        {"a control byte inside a name is a blank",
         {{.name = lead,
           .samples = {1},
           .sampleNames = {"a\x07"
                           "b"}}},
         {lead, "", "a b"}},
        {"a blank instrument name stays, a blank sample name does not",
         {{.name = "", .samples = {1, 1}, .sampleNames = {"", "named"}}},
         {"", "", "named"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = xmHeader(1, static_cast<uint16_t>(c.instruments.size()), 20);
        for (const auto& ins : c.instruments) addXmInstrument(b, ins);
        SongTextBuffer buf = read("XM", b);
        EXPECT_EQ(songText(buf), shownNames(c.lines));
        EXPECT_TRUE(endMarksFrom(buf, static_cast<int>(c.lines.size()) + 1));
    }
}

// A text that fills the buffer ends with the end mark: the blank line goes only where a
// sample name fits under it.
TEST(Xm, SampleNamesAsFarAsTheBufferGoes) {
    for (const auto& [instruments, samplesShown] :
         {std::pair{4093, 1}, {4094, 0}, {4090, 4}, {10, 90}}) {
        SCOPED_TRACE(instruments);
        Bytes b = xmHeader(0, static_cast<uint16_t>(instruments));
        for (int i = 1; i <= instruments; ++i) {
            XmInstrument ins{.name = marked("i" + std::to_string(i), 22)};
            if (i <= 10)
                for (int s = 1; s <= 9; ++s) {
                    ins.samples.push_back(2);
                    ins.sampleNames.push_back("s" + std::to_string(i) + "." + std::to_string(s));
                }
            addXmInstrument(b, ins);
        }
        auto lines = songText(read("XM", b));
        const std::size_t expected = instruments + (samplesShown ? 1 + samplesShown : 0);
        ASSERT_EQ(lines.size(), expected);
        EXPECT_EQ(lines[instruments - 1], shown(marked("i" + std::to_string(instruments), 22)));
        if (samplesShown) {
            EXPECT_EQ(lines[instruments], shown(""));
            EXPECT_EQ(lines[instruments + 1], shown("s1.1"));
            const int last = samplesShown - 1;
            EXPECT_EQ(lines.back(), shown("s" + std::to_string(last / 9 + 1) + "." +
                                          std::to_string(last % 9 + 1)));
        }
    }
}

} // namespace
} // namespace bw::test

#include <gtest/gtest.h>

#include "modules/loader.h"
#include "modules/module_fixtures.h"
#include "modules/song_text_expect.h"

namespace bw::test {
namespace {

std::vector<std::string> shownNames(std::initializer_list<std::string> names) {
    std::vector<std::string> lines;
    for (const auto& n : names) lines.push_back(shown(n));
    return lines;
}

TEST(ScanningReaders, ShowTheNamesOfEachKind) {
    for (const auto& f : {ultFixture(), xmFixture()}) {
        SCOPED_TRACE(f.ext);
        SongTextBuffer buf = read(f.ext, f.bytes);
        EXPECT_EQ(songText(buf), f.lines);
        EXPECT_TRUE(endMarksFrom(buf, static_cast<int>(f.lines.size()) + 1));
    }
}

// Records of 32 bytes from offset 49, four of names, then a fifth with a run of three bytes
// 255 starting at byte k (from 1), then one of padding only.
TEST(ScanningReaders, UltStopsAtARunOfPaddingInBytes16To32) {
    struct Case {
        int k;
        std::size_t lines;
    } cases[] = {{14, 5}, {15, 5}, {16, 4}, {23, 4}, {30, 4}, {31, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.k);
        Bytes b(49);
        for (int i = 1; i <= 4; ++i) b.add(marked("name " + std::to_string(i), 32));
        std::size_t fifth = b.size();
        b.add(marked("fifth", 32)).fill(fifth + c.k - 1, 3, 255).resize(fifth + 32);
        b.addFill(32, 255).addFill(10, 0);
        auto lines = songText(read("ULT", b));
        EXPECT_EQ(lines.size(), c.lines);
        EXPECT_EQ(lines[3], marked("name 4", 32));
    }
}

TEST(ScanningReaders, UltWalkEndsAtTheFileEndOrAfter255Names) {
    Bytes shortFile(49);
    for (int i = 1; i <= 3; ++i) shortFile.add(marked("name " + std::to_string(i), 32));
    shortFile.add("cut short");
    SongTextBuffer buf = read("ULT", shortFile);
    EXPECT_EQ(songText(buf).size(), 3u);
    EXPECT_TRUE(endMarksFrom(buf, 4));

    Bytes longFile(49);
    for (int i = 1; i <= 300; ++i) longFile.add(marked("name " + std::to_string(i), 32));
    buf = read("ULT", longFile);
    auto lines = songText(buf);
    ASSERT_EQ(lines.size(), 255u);
    EXPECT_EQ(lines.back(), marked("name 255", 32));
    EXPECT_TRUE(buf.endsAt(256));
}

const std::string lead = marked("lead", 22), bass = marked("bass", 22), pad = marked("pad", 22);

TEST(ScanningReaders, XmWalkResumesAfterEachBody) {
    Bytes b = xmHeader(3, 3, 50);
    addXmEmptyInstrument(b, lead);
    addXmInstrument(b, bass, 1000);
    addXmEmptyInstrument(b, pad);
    EXPECT_EQ(songText(read("XM", b)), shownNames({lead, bass, pad}));
}

// Where the walk expects an instrument it finds another byte: the forward search looks for
// the next 7, 1, 0, 0, unless the instrument expected is the last one counted. A 7 or 33 met
// by chance is taken for an instrument, and then the count does not stop the walk.
TEST(ScanningReaders, XmSearchesForwardWhenLost) {
    struct Case {
        const char* what;
        uint16_t instruments;
        Bytes between;
        std::vector<std::string> lines;
    } cases[] = {
        {"junk", 3, Bytes(100, 0x55).put(10, {7, 1, 0, 5, 7, 1}), shownNames({lead, bass, pad})},
        {"lost at the last", 2, Bytes(100, 0x55), shownNames({lead})},
        {"chance 33", 3, Bytes().add({33, 'x', 'x', 'x'}).add(marked("chance", 22)).addFill(7, 0),
         shownNames({lead, marked("chance", 22), bass, pad})},
        {"chance 7", 3,
         Bytes()
             .add({7, 'x', 'x', 'x'})
             .add(marked("chance", 22))
             .addFill(237, 0)
             .addU16(3)
             .addFill(41, 0),
         shownNames({lead, marked("chance", 22), bass, pad})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = xmHeader(1, c.instruments, 10);
        addXmInstrument(b, lead, 40);
        b.add(std::string_view(reinterpret_cast<const char*>(c.between.span().data()),
                               c.between.size()));
        addXmInstrument(b, bass, 40);
        addXmEmptyInstrument(b, pad);
        EXPECT_EQ(songText(read("XM", b)), c.lines);
    }
}

TEST(ScanningReaders, XmSampleLengthOnlyItsLow16Bits) {
    Bytes b = xmHeader(0, 3);
    addXmInstrument(b, lead, 0x10000 + 12); // the walk lands inside the sample data
    addXmInstrument(b, bass, 10);
    EXPECT_EQ(songText(read("XM", b)), shownNames({lead, bass}));
}

// The search reads 10,000-byte chunks from just after the byte that lost the walk; a header
// that begins in the last four bytes of a chunk is not found.
TEST(ScanningReaders, XmSearchChunkBorders) {
    struct Case {
        std::size_t at; // from the chunk start
        bool found;
    } cases[] = {{0, true},     {9995, true},  {9996, false},  {9998, false},
                 {10000, true}, {19995, true}, {19996, false}, {25000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        Bytes b = xmHeader(0, 3);
        addXmEmptyInstrument(b, lead);
        b.add({0x55});
        std::size_t chunkStart = b.size();
        b.addFill(c.at, 0x55);
        addXmInstrument(b, bass, 20);
        ASSERT_EQ(b[chunkStart + c.at], 7);
        auto expected = c.found ? shownNames({lead, bass}) : shownNames({lead});
        EXPECT_EQ(songText(read("XM", b)), expected);
    }
}

TEST(ScanningReaders, XmSearchWithFewerThanFourBytesLeft) {
    for (std::size_t left : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(left);
        Bytes b = xmHeader(0, 3);
        addXmEmptyInstrument(b, lead);
        b.add({0x55}).add({7, 1, 0, 0}).resize(b.size() - 4 + left);
        SongTextBuffer buf = read("XM", b);
        EXPECT_EQ(songText(buf), shownNames({lead}));
        EXPECT_TRUE(endMarksFrom(buf, 2));
    }
}

TEST(ScanningReaders, XmWithoutInstrumentsShowsNothing) {
    SongTextBuffer buf = read("XM", xmHeader(2, 0, 30));
    EXPECT_TRUE(endMarksFrom(buf, 1));
}

TEST(ScanningReaders, XmPatternCountsAboveTheUsual255) {
    Bytes many = xmHeader(300, 1, 4);
    addXmEmptyInstrument(many, lead);
    EXPECT_EQ(songText(read("XM", many)), shownNames({lead}));

    Bytes claimed = many;
    claimed.u16(70, 1000); // more than the file holds
    SongTextBuffer buf = read("XM", claimed);
    EXPECT_TRUE(endMarksFrom(buf, 1));
}

TEST(ScanningReaders, XmWalkStopsAfter255Names) {
    Bytes b = xmHeader(0, 400);
    for (int i = 1; i <= 300; ++i) addXmEmptyInstrument(b, marked("i" + std::to_string(i), 22));
    SongTextBuffer buf = read("XM", b);
    auto lines = songText(buf);
    ASSERT_EQ(lines.size(), 255u);
    EXPECT_EQ(lines.back(), shown(marked("i255", 22)));
    EXPECT_TRUE(buf.endsAt(256));
}

} // namespace
} // namespace bw::test

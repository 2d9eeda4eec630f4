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

const std::string lead = marked("lead", 22), bass = marked("bass", 22), pad = marked("pad", 22);

TEST(Xm, XmWalkResumesAfterEachBody) {
    Bytes b = xmHeader(3, 3, 50);
    addXmEmptyInstrument(b, lead);
    addXmInstrument(b, bass, 1000);
    addXmEmptyInstrument(b, pad);
    EXPECT_EQ(songText(read("XM", b)), shownNames({lead, bass, pad}));
}

// Where the walk expects an instrument it finds another byte: the forward search looks for
// the next 7, 1, 0, 0, unless the instrument expected is the last one counted. A 7 or 33 met
// by chance is taken for an instrument, and then the count does not stop the walk.
TEST(Xm, XmSearchesForwardWhenLost) {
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

TEST(Xm, XmSampleLengthOnlyItsLow16Bits) {
    Bytes b = xmHeader(0, 3);
    addXmInstrument(b, lead, 0x10000 + 12); // the walk lands inside the sample data
    addXmInstrument(b, bass, 10);
    EXPECT_EQ(songText(read("XM", b)), shownNames({lead, bass}));
}

// The search reads 10,000-byte chunks from just after the byte that lost the walk; a header
// that begins in the last four bytes of a chunk is not found.
TEST(Xm, XmSearchChunkBorders) {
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

TEST(Xm, XmSearchWithFewerThanFourBytesLeft) {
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

TEST(Xm, XmWalkStopsAfter255Names) {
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

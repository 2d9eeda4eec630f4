/*
 * Checks the readers that take names from a table of equal records, for MOD, STM, MTM, 669 and
 * S3M. Each test passes a fixture or handmade bytes to read() and then compares the names and the
 * end marks after them.
 */
#include <gtest/gtest.h>

#include "modules/loader.h"
#include "modules/module_fixtures.h"
#include "modules/song_text_expect.h"

namespace bw::test {
namespace {

TEST(SampleTables, ShowTheNamesOfEachKind) {
    for (const auto& f : {modFixture(), stmFixture(), mtmFixture(), six69Fixture(), s3mFixture()}) {
        SCOPED_TRACE(f.ext);
        SongTextBuffer buf = read(f.ext, f.bytes);
        EXPECT_EQ(songText(buf), f.lines);
        // Lines past the last name must be 32 wide as well, not just those that show one.
        for (int i = 1; i <= songTextLines; ++i) EXPECT_EQ(buf[i].size(), 32u) << i;
    }
}

// The fixed tables always show 31 lines, also of bytes that are no sample, and mark line 32
// alone; the counted tables mark every line after their names.
TEST(SampleTables, EndMarkAfterTheTable) {
    // 950 bytes are a 20-byte title and 31 records of 30, so the file ends exactly with the table.
    SongTextBuffer mod = read("MOD", Bytes(950, 'a'));
    EXPECT_EQ(songText(mod), std::vector<std::string>(31, shown(std::string(22, 'a'))));
    EXPECT_FALSE(mod.endsAt(33));
    EXPECT_EQ(mod[33].view(), shown(""));

    SongTextBuffer six69 = read("669", six69Fixture().bytes);
    EXPECT_TRUE(endMarksFrom(six69, 6));
}

TEST(SampleTables, CountOfZeroShowsNothing) {
    Bytes s3m = s3mFixture().bytes;
    Bytes six69 = six69Fixture().bytes;
    for (const auto& [ext, bytes] :
         {std::pair{"S3M", s3m.u16(34, 0)}, {"669", six69.put(110, {0})}}) {
        SCOPED_TRACE(ext);
        SongTextBuffer buf = read(ext, bytes);
        EXPECT_TRUE(endMarksFrom(buf, 1));
    }
}

TEST(SampleTables, NameFilterBlanksControlBytesOnly) {
    Bytes b = modFixture().bytes;
    // Offset 20 is the first sample's name. Bytes 0, 7, 8, 10 and 13 turn into five blanks between
    // a and b, while 1, 9 and 27 stay.
    b.put(20, {'a', 0, 7, 8, 10, 13, 'b', 1, 9, 27, 0xB0, 0xFF, 'c'});
    SongTextBuffer buf = read("MOD", b);
    EXPECT_EQ(buf[1].view().substr(0, 13), "a     b\x01\x09\x1b\xb0\xff"
                                           "c");
    EXPECT_FALSE(buf.endsAt(2));
}

// The table lies where the first instrument pointer says (in units of 16 bytes); only the
// low byte of the instrument count counts, and it may exceed 99.
TEST(SampleTables, S3mTableFromTheFirstInstrumentPointer) {
    auto s3m = [](uint8_t orders, uint16_t count, uint8_t paragraph, int records) {
        // The filler is not zero, so a field read from the wrong place shows up.
        Bytes b(64, 'h');
        b.put(32, {orders, 0}).u16(34, count).put(96 + orders, {paragraph, 0});
        for (int i = 0; i < records; ++i)
            b.put(paragraph * 16 + 80 * i + 48, marked("ins " + std::to_string(i + 1), 28));
        return b.resize(paragraph * 16 + 80 * records);
    };
    struct Case {
        const char* what;
        Bytes bytes;
        int names;
    } cases[] = {{"no orders", s3m(0, 3, 7, 3), 3},
                 {"table high up", s3m(5, 2, 255, 2), 2},
                 {"forty", s3m(2, 40, 10, 40), 40},
                 {"more than 99", s3m(2, 140, 10, 140), 140},
                 {"count's high byte ignored", s3m(2, 0x0103, 10, 5), 3}};
    // In the last case five records exist but 0x0103 has the low byte 3, so the third name must be
    // the last.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto lines = songText(read("S3M", c.bytes));
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.names));
        EXPECT_EQ(lines.back(), shown(marked("ins " + std::to_string(c.names), 28)));
    }
}

TEST(SampleTables, Six69ReadsAsManyAsItsCountSays) {
    Bytes b(497, 'h');
    // 255 is the largest count a byte holds. Each record is 25 bytes, 12 of name and 13 of x, and
    // an x in the last line would mean that the name was read too far.
    b.put(110, {255});
    for (int i = 0; i < 255; ++i)
        b.put(497 + 25 * i, marked("s" + std::to_string(i + 1), 12)).addFill(13, 'x');
    auto buf = read("669", b);
    auto lines = songText(buf);
    ASSERT_EQ(lines.size(), 255u);
    EXPECT_EQ(lines[254], shown(marked("s255", 12)));
    EXPECT_TRUE(buf.endsAt(256));
}

} // namespace
} // namespace bw::test

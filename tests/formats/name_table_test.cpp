/*
 * Reads the song text of the kinds that keep sample names in a table, and checks the padded lines,
 * the end marks after them, an empty table and the blanking of control bytes.
 */
#include <gtest/gtest.h>

#include "formats/loader.h"
#include "formats/module_fixtures.h"
#include "formats/song_text_expect.h"

namespace bw::test {
namespace {

TEST(NameTable, ShowTheNamesOfEachKind) {
    for (const auto& f : {modFixture(), stmFixture(), mtmFixture(), six69Fixture(), s3mFixture()}) {
        SCOPED_TRACE(f.ext);
        SongTextBuffer buf = read(f.ext, f.bytes);
        EXPECT_EQ(songText(buf), f.lines);
        for (int i = 1; i <= songTextLines; ++i) EXPECT_EQ(buf[i].size(), 32u) << i;
    }
}

// The fixed tables always show 31 lines, also of bytes that are no sample; the end mark
// follows the names of every table.
TEST(NameTable, EndMarkAfterTheTable) {
    // 950 is 20 + 31 * 30, the title and every sample record, with nothing of the file after them.
    SongTextBuffer mod = read("MOD", Bytes(950, 'a'));
    EXPECT_EQ(songText(mod), std::vector<std::string>(31, shown(std::string(22, 'a'))));
    EXPECT_TRUE(endMarksFrom(mod, 32));

    SongTextBuffer six69 = read("669", six69Fixture().bytes);
    EXPECT_TRUE(endMarksFrom(six69, 6));
}

TEST(NameTable, CountOfZeroShowsNothing) {
    Bytes s3m = s3mFixture().bytes;
    Bytes six69 = six69Fixture().bytes;
    for (const auto& [ext, bytes] :
         {std::pair{"S3M", s3m.u16(34, 0)}, {"669", six69.put(110, {0})}}) {
        SCOPED_TRACE(ext);
        SongTextBuffer buf = read(ext, bytes);
        EXPECT_TRUE(endMarksFrom(buf, 1));
    }
}

TEST(NameTable, NameFilterBlanksControlBytesOnly) {
    Bytes b = modFixture().bytes;
    // Offset 20 is the first sample's name. Bytes 0, 7, 8, 10 and 13 turn into blanks, while 1, 9,
    // 27 and the two high bytes come through unchanged.
    b.put(20, {'a', 0, 7, 8, 10, 13, 'b', 1, 9, 27, 0xB0, 0xFF, 'c'});
    SongTextBuffer buf = read("MOD", b);
    // The literal is split because a following c would be taken as another hex digit of \xff.
    EXPECT_EQ(buf[1].view().substr(0, 13), "a     b\x01\x09\x1b\xb0\xff"
                                           "c");
    EXPECT_FALSE(buf.endsAt(2));
}

} // namespace
} // namespace bw::test

/*
 * Draws the file list from the harness's table and records and checks the text, colour and place
 * of its rows, then the date text on its own. The current file stays on row 12 and the others
 * stand above and below it by their distance from it. A row's colour follows the file's kind,
 * found from its extension, its real name or the module packed inside it, but the current row is
 * one bar that overrides this. Tests change entries and the current index before drawing and read
 * the screen afterwards.
 */
#include <gtest/gtest.h>

#include "browser/main_screen.h"
#include "browser/panels.h"
#include "support/browse_fixture.h"

namespace bw {
namespace {

using test::expectCells;

struct FileListTest : ::testing::Test {
    test::Harness h;
    Program& p = h.p();
    const Screen& s() { return p.console.screen(); }
    // The text of a file row, as drawn for FILE<k>.MOD of the fixture.
    static std::string rowOf(int k, char mark = ' ') {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%c   FILE%04d MOD%12s  02-14-1980 ", mark, k,
                      groupDigits(k * 1000).c_str());
        return buf;
    }
};

TEST_F(FileListTest, ShowsFifteenFilesAroundTheCurrentOneOnRow12) {
    // Row r shows file current + r - 12. With file 15 current, row 5 is file 8 and row 19 file 22;
    // with file 1 current, row 5 would be file -6, so rows 5 to 11 stay empty.
    const struct {
        int files, current, firstFileRow, firstFile, lastFileRow;
    } cases[] = {
        {30, 1, 12, 1, 19},  // rows 5-11 are empty
        {30, 15, 5, 8, 19},  // the middle: files 8 to 22
        {30, 30, 5, 23, 12}, // rows 13-19 are empty
        {1, 1, 12, 1, 12},   // a single file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        test::fillFiles(p, c.files);
        p.state.currentIndex = c.current;
        drawFileList(p);
        for (int row = 5; row <= 19; ++row) {
            if (row < c.firstFileRow || row > c.lastFileRow) {
                expectCells(s(), 1, row, std::string(41, ' '), 39);
                continue;
            }
            int file = c.firstFile + row - c.firstFileRow;
            std::string text = rowOf(file);
            if (row == 12) {
                expectCells(s(), 1, row, text + "\x11", 31);
            } else {
                // Outside the current row the first four cells, the mark and its blanks, keep an
                // attribute of their own; the kind's colour starts at the name, and 9 is the one
                // for MOD.
                expectCells(s(), 1, row, text.substr(0, 4), 42);
                expectCells(s(), 5, row, text.substr(4), 9);
                EXPECT_EQ(s().at(42, row).attr, 0);
            }
        }
        EXPECT_TRUE(s().cursorVisible);
    }
}

TEST_F(FileListTest, MarksNamesAndKindColours) {
    // The tag picks the character in the first cell, and the kind colours the rest from column 5
    // on. The size is 64 bits wide because 3,000,000,000 does not fit a signed 32-bit number. Its
    // 13 characters and the blank before them take 14 cells instead of 12, paid for by one blank
    // before the date and the one after it, so the row is still 41 wide.
    const struct {
        const char* name;
        const char* ext;
        TagMark tag;
        int64_t size;
        std::string text;
        int attr;
    } cases[] = {
        {"A", "S3M", tagNone, 0, "    A        S3M           0  02-14-1980 ", 10},
        {"B", "669", tagCompress, 999, "\x01   B        669         999  02-14-1980 ", 15},
        {"ABCDEFGH", "MOD", tagCompressDelete, 1000, "\x02   ABCDEFGH MOD       1,000  02-14-1980 ",
         9},
        {"D", "MTM", tagDizOnly, 1, "\x03   D        MTM           1  02-14-1980 ", 13},
        {"E", "XM", tagNone, 1, "    E        XM            1  02-14-1980 ", 11},
        {"F", "ULT", tagNone, 1, "    F        ULT           1  02-14-1980 ", 12},
        {"G", "FAR", tagNone, 1, "    G        FAR           1  02-14-1980 ", 5},
        {"H", "STM", tagNone, 1, "    H        STM           1  02-14-1980 ", 14},
        {"NOEXT", "", tagCompressDelete, 1,
         "\x02   "
         "NOEXT   "
         " "
         "   "
         "           1"
         "  02-14-1980 ",
         42},
        {"I", "IT", tagNone, 1, "    I        IT            1  02-14-1980 ", 6},
        // The largest size that fits its 12 cells, and one that takes the blanks around it.
        {"J", "XM", tagNone, 999'999'999, "    J        XM  999,999,999  02-14-1980 ", 11},
        {"K", "XM", tagNone, 3'000'000'000, "    K        XM  3,000,000,000 02-14-1980", 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::fillFiles(p, 2);
        FileEntry& e = p.table[1];
        e.name = c.name;
        e.ext = c.ext;
        e.tag = c.tag;
        e.size = c.size;
        p.state.currentIndex = 2; // file 1 on row 11
        drawFileList(p);
        expectCells(s(), 1, 11, c.text.substr(0, 4), 42);
        expectCells(s(), 5, 11, c.text.substr(4), c.attr);
    }
    // A format libopenmpt reads, by its real name; one of ours under another name is not one.
    for (const auto& [realName, attr] : {std::pair{"l.mptm", 7}, std::pair{"l.mod", 42}}) {
        SCOPED_TRACE(realName);
        test::fillFiles(p, 2);
        FileEntry& e = p.table[1];
        e.name = "L";
        e.ext = "MPT";
        // The extension shown is MPT both times, so only the real name can account for the two
        // colours.
        e.realName = realName;
        p.state.currentIndex = 2;
        drawFileList(p);
        expectCells(s(), 5, 11, "L        MPT", attr);
    }
}

// A packed module is listed under its archive's name in the colour of the module inside;
// an archive of no module keeps the colour of a file of no kind.
TEST_F(FileListTest, APackedModuleTakesItsMembersColour) {
    test::fillFiles(p, 3);
    for (int k : {1, 3}) p.table[k].ext = "ZIP";
    // Records count from 0 and the table from 1, so this is the module inside file 1. File 3 has
    // the same extension but no member, which makes it the control.
    p.records[0].member = "song.xm";
    p.records[0].memberKind = "XM";
    p.state.currentIndex = 2;
    drawFileList(p);
    EXPECT_EQ(s().at(14, 11).ch, 'Z');
    // Column 14 is the first cell of the extension; 11 is the colour an unpacked XM file gets.
    EXPECT_EQ(s().at(14, 11).attr, 11);
    EXPECT_EQ(s().at(14, 13).attr, 42);
}

TEST_F(FileListTest, TheCurrentRowIsAWhiteOnBlueBarWithTheMarker) {
    test::fillFiles(p, 3);
    // A tag and a missing extension would each change the look of an ordinary row; here the mark
    // and the blanks appear in the bar's own attribute.
    p.table[2].tag = tagCompressDelete;
    p.table[2].ext = "";
    p.state.currentIndex = 2;
    drawFileList(p);
    expectCells(s(), 1, 12,
                "\x02   "
                "FILE0002"
                " "
                "   "
                "       2,000"
                "  02-14-1980 "
                "\x11",
                31);
    for (int row : {11, 13}) EXPECT_EQ(s().at(42, row).ch, ' ');
}

// The text is 11 characters long, closing blank included. Bits set below the date, where a DOS
// stamp keeps the time, must not change it. The year is stored as seven bits counted from 1980, so
// 2107 is the last one possible.
TEST(DateText, MonthDayAndFourDigitYear) {
    const struct {
        uint32_t stamp;
        const char* text;
    } cases[] = {{test::dosDate(1980, 2, 14), "02-14-1980 "},
                 {test::dosDate(1995, 9, 3) | 0x7BBF, "09-03-1995 "},
                 {test::dosDate(2024, 12, 31), "12-31-2024 "},
                 {test::dosDate(2107, 1, 1), "01-01-2107 "}};
    for (const auto& c : cases) {
        FileEntry e;
        e.stamp = c.stamp;
        EXPECT_EQ(dateText(e), c.text);
    }
}

} // namespace
} // namespace bw

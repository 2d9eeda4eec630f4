/*
 * Draws the main screen's frame and its totals row through a scripted terminal and compares
 * characters and colours cell by cell. The fixture owns a Program whose Os reports a directory
 * chosen by the test; draw() sets that directory, resets the colour and draws, and the checks then
 * read the console's screen. Columns and rows count from 1 on a screen 80 wide and 25 high.
 * drawTotals writes into a frame already drawn, so its test calls draw() first. The digit grouping
 * is also tested by itself, without a Program.
 */
#include <gtest/gtest.h>

#include "browser/main_screen.h"
#include "support/browse_fixture.h"
#include "support/scripted_terminal.h"

namespace bw {
namespace {

using test::expectCells;

std::string repeat(char c, int n) {
    return std::string(n, c);
}

// An Os whose current directory is whatever the test says.
struct DirectoryOs : Os {
    std::string directory;
    std::string currentDirectory() override { return directory; }
};

struct FrameTest : ::testing::Test {
    // p is built from os and terminal, so both must be declared before it: members are initialised
    // in the order of declaration.
    DirectoryOs os;
    ScriptedTerminal terminal;
    Program p{os, terminal};
    const Screen& s() { return p.console.screen(); }
    void draw(std::string directory = "/home/user/mods") {
        os.directory = std::move(directory);
        p.console.attr = 0; // as each cycle leaves it before the frame is drawn
        drawMainScreen(p);
    }
};

TEST_F(FrameTest, EveryRowOfTheFrameHasItsCharactersAndColours) {
    draw();
    const std::string dbl = repeat('\xCD', 80);
    // Blank runs are listed too, because they differ by colour alone. Row 24 shows how runs meet:
    // 11, 40 and 29 cells make up the 80 columns.
    const struct {
        int column, row;
        std::string text;
        int attr;
    } runs[] = {
        {1, 1, repeat(' ', 25), 26},
        {26, 1, "Blurbwright v1.1b" + repeat(' ', 38), 26},
        {1, 2, "PATH  : ", 3},
        {9, 2, "/home/user/mods", 11},
        {1, 3, repeat(' ', 80), 0},
        {1, 4, dbl.substr(0, 42) + "\xCB" + dbl.substr(0, 37), 8},
        {1, 20, dbl.substr(0, 42) + "\xCA" + dbl.substr(0, 37), 7},
        {1, 21, "Title    : ", 15},
        {12, 21, repeat(' ', 32), 79},
        {54, 21, "Format   : ", 15},
        {65, 21, "   ", 79},
        {1, 22, "Author   : ", 15},
        {12, 22, repeat(' ', 32), 79},
        {54, 22, "Channels : ", 15},
        {65, 22, "   ", 79},
        {1, 23, "SongStyle: ", 15},
        {12, 23, repeat(' ', 32), 79},
        {54, 23, "Date     : ", 15},
        {65, 23, repeat(' ', 8), 79},
        {1, 24, "Comment  : ", 15},
        {12, 24, repeat(' ', 40), 79},
        {52, 24, repeat(' ', 29), 0},
        {1, 25, " Press Alt-H for help" + repeat(' ', 58), 30},
        {80, 25, " ", 0},
    };
    for (const auto& r : runs) expectCells(s(), r.column, r.row, r.text, r.attr);
    for (int row = 5; row <= 19; ++row) {
        expectCells(s(), 1, row, repeat(' ', 41), 39);
        expectCells(s(), 42, row, " ", 0);
        // The divider stands in column 43, in line with the joints in rows 4 and 20, which follow
        // 42 bars.
        expectCells(s(), 43, row, "\xBA", 7);
        expectCells(s(), 44, row, repeat(' ', 37), 0);
    }
    EXPECT_EQ(s().cursorColumn, 1);
    EXPECT_EQ(s().cursorRow, 4);
    // The current colour stays at 79 after the frame, so a second draw() would start from it
    // without the reset to 0.
    EXPECT_EQ(p.console.attr, 79);
}

TEST_F(FrameTest, ALongPathKeepsItsEndBehindDotsAndNeverWraps) {
    // Columns 9 to 80 leave 72 cells for the path. A longer one shows three dots and its last 69
    // characters: 5 + 69 = 74 becomes 3 + 69 = 72, while one of exactly 72 is shown whole.
    const std::string tail69 = "/" + repeat('b', 60) + "/modules";
    ASSERT_EQ(tail69.size(), 69u);
    const std::string exact72 = "/" + repeat('c', 71);
    std::string accents;
    for (int i = 0; i < 80; ++i) accents += "\xC3\xA9";
    const struct {
        std::string path, shown;
    } cases[] = {
        {"/aaaa" + tail69, "..." + tail69},
        {exact72, exact72},
        // UTF-8 is read as characters: glyphs where code page 437 has them, '?' elsewhere,
        // and the 72 counted in characters.
        {"/home/M\xC3\xBCsik", "/home/M\x81sik"},
        {"/\xE6\x97\xA5\xE6\x9C\xAC \xE9", "/?? ?"},
        {"/" + accents, "..." + std::string(69, '\x82')},
        {"/odd\ndir\rname\x08", "/odd?dir?name?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        draw(c.path);
        expectCells(s(), 9, 2, c.shown, 11);
        // For a path that fills the row this is an empty run at column 81.
        expectCells(s(), 9 + c.shown.size(), 2, repeat(' ', 72 - c.shown.size()), 0);
        // A path that wrapped would have left characters in row 3.
        expectCells(s(), 1, 3, repeat(' ', 80), 0);
        expectCells(s(), 1, 4, repeat('\xCD', 42), 8);
    }
}

TEST(GroupDigits, PutsACommaBeforeEveryGroupOfThree) {
    // A negative value reads as 0. The first comma comes with the fourth digit, and the last two
    // values do not fit in 32 bits.
    const struct {
        int64_t value;
        const char* text;
    } cases[] = {{-1, "0"},
                 {0, "0"},
                 {7, "7"},
                 {999, "999"},
                 {1000, "1,000"},
                 {12345, "12,345"},
                 {123456, "123,456"},
                 {1234567, "1,234,567"},
                 {2147483647, "2,147,483,647"},
                 {4294967296, "4,294,967,296"},
                 {INT64_MAX, "9,223,372,036,854,775,807"}};
    for (const auto& c : cases) EXPECT_EQ(groupDigits(c.value), c.text) << c.value;
}

TEST_F(FrameTest, TotalsRowShowsCountAndBytesRightAligned) {
    // The count is padded to 6 cells and the total to 12, which puts the last label at column 37;
    // the 13 characters of 2,147,483,647 move it to 38.
    const struct {
        int16_t files;
        int64_t bytes;
        std::string count, total;
    } cases[] = {
        {42, 12345678, "    42", "  12,345,678"},
        {1000, 5, " 1,000", "           5"},
        // Wider than its field: written whole, pushing "bytes" right.
        {1, 2147483647, "     1", "2,147,483,647"},
        {1024, 1'099'511'627'776, " 1,024", "1,099,511,627,776"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        draw();
        p.state.fileCount = c.files;
        p.state.totalBytes = c.bytes;
        drawTotals(p);
        expectCells(s(), 1, 3, "Files : ", 3);
        expectCells(s(), 9, 3, c.count, 13);
        expectCells(s(), 15, 3, "  ", 0);
        expectCells(s(), 17, 3, "Total : ", 3);
        expectCells(s(), 25, 3, c.total, 13);
        expectCells(s(), 25 + c.total.size(), 3, "  bytes", 3);
    }
}

} // namespace
} // namespace bw

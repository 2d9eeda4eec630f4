/*
 * Draws the song text and the details panel on a harness screen and compares characters and
 * attributes with what the cells should hold. The song text is placed by its scroll position,
 * which names the line on the middle row, 12. The details come from the current record, and
 * drawing them also changes state: it loads four edit fields, makes the first one current and puts
 * the cursor on it. Tests therefore set records, position and scroll first, then draw, then look
 * at both screen and state.
 */
#include <gtest/gtest.h>

#include "browser/panels.h"
#include "support/browse_fixture.h"

namespace bw {
namespace {

using test::expectCells;

struct PanelTest : ::testing::Test {
    test::Harness h;
    Program& p = h.p();
    const Screen& s() { return p.console.screen(); }
    void SetUp() override { test::fillFiles(p, 3); }
    // Builds a line as the panel shows it: the number right-aligned in three cells, a colon and 32
    // cells of text, 36 in all. From 1000 on the number needs a fourth digit and the line grows to
    // 37, filling columns 44 to 80.
    std::string numbered(int i) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%3d:%-32s", i, ("NAME " + std::to_string(i)).c_str());
        return buf;
    }
};

TEST_F(PanelTest, SongTextShowsFifteenNumberedLinesAroundTheScrollPosition) {
    // The first line shown is the scroll position less 7, so 20 starts at 13. At 999 the panel
    // runs from 992 to 1006, and the longer numbers begin on row 13, below shorter ones in the
    // same drawing.
    const struct {
        int lines, scroll, firstLine, shownRows;
    } cases[] = {
        {40, 8, 1, 15},   // lines 1 to 15
        {40, 20, 13, 15}, // lines 13 to 27
        {3, 8, 1, 3},     // the end mark on line 4: twelve blank rows
        {31, 24, 17, 15}, // scrolled to the end: the last line at the bottom
        {256, 246, 239, 15},
        {1010, 999, 992, 15},   // from line 1,000 four digits, and the line one cell on
        {4095, 4088, 4081, 15}, // the last lines a text can have
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scroll);
        test::fillSongText(p, c.lines);
        p.state.songScroll = static_cast<int16_t>(c.scroll);
        drawSongText(p);
        for (int row = 5; row <= 19; ++row) {
            if (row - 5 < c.shownRows) {
                const int line = c.firstLine + row - 5;
                const std::size_t number = line >= 1000 ? 5 : 4; // the digits and the colon
                std::string text = numbered(line);
                expectCells(s(), 44, row, text.substr(0, number), 8);
                expectCells(s(), 44 + static_cast<int>(number), row, text.substr(number), 11);
                if (number == 4) expectCells(s(), 80, row, " ", 11);
            } else {
                expectCells(s(), 44, row, std::string(37, ' '), 11);
            }
        }
        EXPECT_TRUE(s().cursorVisible);
        EXPECT_EQ(p.console.attr, 75);
        // Row 20 (the separator) is never touched.
        EXPECT_EQ(s().at(44, 20).ch, ' ');
    }
}

TEST_F(PanelTest, SongTextLeavesOutBytesThatWouldMoveTheCursor) {
    test::fillSongText(p, 1);
    // The literals are split because a hex escape takes in every hex digit that follows: "\x07B"
    // would be one character, not a bell and a B.
    const std::string name = std::string("A\x07") + "B\x08" + "C\nD\rE\x01\xFF";
    for (std::size_t k = 0; k < name.size(); ++k) p.songText[1].raw(k) = name[k];
    drawSongText(p);
    // Four of the eleven bytes (bell, backspace, line feed, carriage return) are dropped and the
    // seven others close up, 0x01 and 0xFF among them. The blanks after them are the 21 left of
    // the 32-cell text, four for the dropped bytes and one for column 80.
    expectCells(s(), 44, 5, "  1:", 8);
    expectCells(s(), 48, 5, "ABCDE\x01\xFF" + std::string(21 + 5, ' '), 11);
}

TEST_F(PanelTest, DetailsShowTheCurrentRecordAndLoadTheEditFields) {
    SongRecord& r = p.records[1];
    r.title = "Space Debris" + std::string(20, ' ');
    r.author = "Captain";
    r.style = "Techno";
    r.comment = std::string(40, 'c');
    r.date = "09-03-95";
    r.channels = 4;
    p.state.currentIndex = 2;
    // Set to a field other than the first, so that the check at the end proves drawing resets it.
    p.currentField = 3;
    // A previous file's longer values must not show through.
    for (int row : {22, 23, 24})
        for (int col = 12; col <= 51; ++col) p.console.cell(col, row) = {'#', 0};
    drawDetails(p);
    expectCells(s(), 12, 21, "Space Debris" + std::string(20, ' '), 75);
    expectCells(s(), 65, 21, "MOD", 75);
    expectCells(s(), 12, 22, "Captain" + std::string(25, ' '), 75);
    expectCells(s(), 65, 22, "  4", 75);
    expectCells(s(), 12, 23, "Techno" + std::string(26, ' '), 75);
    expectCells(s(), 65, 23, "09-03-95", 75);
    expectCells(s(), 12, 24, std::string(40, 'c'), 75);
    expectCells(s(), 44, 22, "########", 0); // beyond the 32-cell fields: untouched
    EXPECT_EQ(s().cursorColumn, 12);
    EXPECT_EQ(s().cursorRow, 22);
    EXPECT_EQ(p.console.attr, 75);

    const struct {
        std::string text;
        int column, row, width;
    } fields[] = {{"Captain", 12, 22, 32},
                  {"Techno", 12, 23, 32},
                  {std::string(40, 'c'), 12, 24, 40},
                  {"09-03-95", 65, 23, 8}};
    // Edit fields count from 1, the expected values from 0. The texts are compared without the
    // blanks that pad them on screen, so "Captain" is seven characters long in a field of 32.
    for (int f = 1; f <= 4; ++f) {
        SCOPED_TRACE(f);
        const EditField& e = p.editFields[f];
        EXPECT_EQ(e.text.view(), fields[f - 1].text);
        EXPECT_EQ(e.column, fields[f - 1].column);
        EXPECT_EQ(e.row, fields[f - 1].row);
        EXPECT_EQ(e.maxLength, fields[f - 1].width);
    }
    EXPECT_EQ(p.currentField, 1);
}

// The extension and the channel count are both right-aligned in three cells. An author that was
// never set must still paint its 32 blanks.
TEST_F(PanelTest, ShortExtensionsStandRightAlignedAndAFreshRecordShowsBlanks) {
    p.records[0].ext = "XM";
    p.records[0].channels = 32;
    drawDetails(p);
    expectCells(s(), 65, 21, " XM", 75);
    expectCells(s(), 65, 22, " 32", 75);
    expectCells(s(), 12, 22, std::string(32, ' '), 75);
}

} // namespace
} // namespace bw

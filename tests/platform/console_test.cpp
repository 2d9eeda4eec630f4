/*
 * Checks the text console: writing, wrapping and scrolling inside a window, control bytes,
 * right-aligned numbers and key input. Tests drive a Console over a scripted terminal and look at
 * the resulting screen cells or cursor. Cells are addressed from 1 in screen coordinates, while
 * moveCursor, whereColumn and whereRow count from 1 within the current window, so the two differ
 * once setWindow has been called.
 */
#include <gtest/gtest.h>

#include "platform/console.h"
#include "support/harness.h"
#include "support/scripted_terminal.h"

namespace bw {
namespace {

using test::rowText;

// The terminal is declared first because members are built in that order, and the console is
// constructed from it.
struct ConsoleTest : ::testing::Test {
    ScriptedTerminal terminal;
    Console console{terminal};
};

TEST_F(ConsoleTest, WritesAtTheCursorInTheCurrentAttribute) {
    console.attr = 0x1A;
    console.moveCursor(26, 1);
    console.write("Blurbwright");
    EXPECT_EQ(rowText(console.screen(), 1, 26, 36), "Blurbwright");
    EXPECT_EQ(console.screen().at(26, 1).attr, 0x1A);
    EXPECT_EQ(console.screen().at(25, 1).attr, 0);
    EXPECT_EQ(console.whereColumn(), 37);
}

TEST_F(ConsoleTest, WrapsAtTheWindowEdgeAndScrollsAtItsBottom) {
    // The window is three columns by two rows: abc fills the first row and d wraps to the second.
    // Then ef completes that row, so def moves up and a blank row follows.
    console.setWindow(44, 5, 46, 6);
    console.attr = 7;
    console.write("abcd");
    EXPECT_EQ(rowText(console.screen(), 5, 44, 46), "abc");
    EXPECT_EQ(rowText(console.screen(), 6, 44, 46), "d  ");
    // Filling the window's last cell moves the cursor below it: the window scrolls up at once.
    console.write("ef");
    EXPECT_EQ(rowText(console.screen(), 5, 44, 46), "def");
    EXPECT_EQ(rowText(console.screen(), 6, 44, 46), "   ");
    EXPECT_EQ(console.whereRow(), 2);
    EXPECT_EQ(console.whereColumn(), 1);
    // Nothing outside the window moved.
    EXPECT_EQ(console.screen().at(43, 5).ch, ' ');
    EXPECT_EQ(console.screen().at(47, 6).ch, ' ');
}

TEST_F(ConsoleTest, WritingTheBottomRightCellScrollsTheWholeScreen) {
    console.moveCursor(1, 1);
    console.write("top");
    // With no window set, the whole 80 by 25 screen acts as one, so x ends on row 24 and row 1 is
    // lost.
    console.moveCursor(80, 25);
    console.write("x");
    EXPECT_EQ(rowText(console.screen(), 24, 80, 80), "x");
    EXPECT_EQ(rowText(console.screen(), 1, 1, 3), "   ");
}

TEST_F(ConsoleTest, ControlBytesActInsteadOfShowing) {
    console.moveCursor(10, 3);
    // The backspace steps from column 12 to 11 without erasing, and X then replaces the b.
    console.write("ab\x08X");
    EXPECT_EQ(rowText(console.screen(), 3, 10, 11), "aX");
    console.write("\r");
    EXPECT_EQ(console.whereColumn(), 1);
    console.write("\n");
    EXPECT_EQ(console.whereRow(), 4);
    EXPECT_EQ(console.whereColumn(), 1);
    console.write("\a");
    EXPECT_EQ(terminal.bells, 1);
    // Every other byte is a glyph, arrows and 0 included.
    console.write(std::string("\x18\x19\x01", 3));
    // The first glyph lands in column 1, so the bell before it took no cell.
    EXPECT_EQ(console.screen().at(1, 4).ch, 0x18);
    EXPECT_EQ(console.screen().at(3, 4).ch, 0x01);
}

TEST_F(ConsoleTest, BackspaceStopsAtTheWindowsLeftEdge) {
    console.setWindow(12, 22, 43, 22);
    console.write("\x08\x08Z");
    EXPECT_EQ(console.screen().at(12, 22).ch, 'Z');
}

TEST_F(ConsoleTest, MoveOutsideTheWindowIsIgnored) {
    console.setWindow(1, 12, 42, 12);
    console.moveCursor(5, 1);
    // The window is 42 columns wide and one row high, so column 43 and row 2 both lie outside and
    // the cursor stays at 5, 1.
    console.moveCursor(43, 1);
    console.moveCursor(1, 2);
    EXPECT_EQ(console.whereColumn(), 5);
    EXPECT_EQ(console.whereRow(), 1);
}

TEST_F(ConsoleTest, ClearWindowFillsOnlyTheWindowAndHomesTheCursor) {
    console.attr = 0x5E;
    console.setWindow(1, 12, 42, 12);
    console.clearWindow();
    EXPECT_EQ(console.screen().at(42, 12).attr, 0x5E);
    EXPECT_EQ(console.screen().at(43, 12).attr, 0);
    EXPECT_EQ(console.screen().at(1, 11).attr, 0);
    EXPECT_EQ(console.whereColumn(), 1);
}

TEST_F(ConsoleTest, NumbersAreRightAlignedAndLongerOnesWrittenWhole) {
    console.writeNumber(42, 6);
    console.writeNumber(1234567, 3);
    EXPECT_EQ(rowText(console.screen(), 1, 1, 13), "    421234567");
}

TEST_F(ConsoleTest, AnInvalidWindowIsIgnored) {
    console.setWindow(44, 5, 80, 19);
    // Here the left edge lies past the right one, and the next call reaches past column 80; the
    // first window stays in force for both.
    console.setWindow(50, 5, 40, 19);
    console.setWindow(1, 1, 81, 25);
    console.write("q");
    EXPECT_EQ(console.screen().at(44, 5).ch, 'q');
}

TEST_F(ConsoleTest, ReadKeyGivesTheTwoBytesOfAnExtendedStroke) {
    terminal.key(key::f1);
    terminal.key('a');
    // F1 is the pair 0 and 59. Between the two reads keyWaiting must still be true, since the
    // second byte is pending.
    EXPECT_EQ(console.readKey(), 0);
    EXPECT_TRUE(console.keyWaiting());
    EXPECT_EQ(console.readKey(), 59);
    EXPECT_EQ(console.readKey(), 'a');
    EXPECT_FALSE(console.keyWaiting());
    // Reading a key shows the screen first.
    EXPECT_GE(terminal.presents, 1);
}

TEST_F(ConsoleTest, ReadStrokeTakesTheWholeStroke) {
    terminal.key(key::down);
    terminal.key('x');
    EXPECT_EQ(console.readStroke(), (std::vector<uint8_t>{0, 80}));
    EXPECT_EQ(console.readKey(), 'x');
}

} // namespace
} // namespace bw

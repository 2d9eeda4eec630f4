#include <gtest/gtest.h>

#include <string>

#include "platform/curses/described_terminal.h"

namespace bw {
namespace {

// The shortest of the terminal's moves (0-based rows and columns; -1 where the place is not
// known), padding left out.
TEST(TerminalCodes, TheCheapestMoveOfTheTerminal) {
    const struct {
        const char* term;
        int fromRow, fromColumn, row, column;
        const char* move;
    } cases[] = {
        {"xterm-256color", 4, 9, 4, 9, ""},
        {"xterm-256color", 4, 9, 4, 10, "\033[C"},
        {"xterm-256color", 4, 9, 4, 29, "\033[30G"},
        {"xterm-256color", 4, 9, 4, 0, "\r"},
        {"xterm-256color", 4, 9, 4, 8, "\b"},
        {"xterm-256color", 4, 9, 4, 2, "\033[3G"},
        {"xterm-256color", 4, 9, 8, 9, "\033[9d"},
        {"xterm-256color", 4, 9, 8, 2, "\033[9;3H"},
        // Down a row and back a column, as down a column of digits.
        {"xterm-256color", 4, 46, 5, 45, "\033[6d\b"},
        {"xterm-256color", 4, -1, 4, 2, "\033[3G"},
        {"xterm-256color", 4, 9, 4, 7, "\b\b"},
        // Up a row by a reverse index, never down by a bare line feed: whether it returns to
        // the first column is the tty's choice.
        {"xterm-256color", 12, 46, 11, 45, "\033M\b"},
        {"tmux-256color", 12, 46, 11, 45, "\033M\b"},
        {"xterm-256color", 4, 9, 5, 0, "\n\r"},
        {"xterm-256color", 4, 60, 5, 47, "\n\033[48G"},
        {"xterm-256color", -1, -1, 0, 0, "\033[1;1H"},
        // A serial terminal's padding ($<5>) is no text: it would show on the screen.
        {"vt100", 4, 9, 4, 10, "\033[C"},
        {"vt100", 4, 9, 8, 9, "\033[4B"},
        {"vt100", -1, -1, 11, 39, "\033[12;40H"},
        {"vt100", 4, 9, 4, 30, "\033[21C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " to " + std::to_string(c.row) + "," +
                     std::to_string(c.column));
        test::DescribedTerminal t(c.term);
        ASSERT_TRUE(t.ok);
        EXPECT_EQ(t.codes.move(c.fromRow, c.fromColumn, c.row, c.column), c.move);
    }
}

TEST(TerminalCodes, BothColourHalvesInOneSequenceWhereTheyAreSgr) {
    const struct {
        const char* term;
        int fg, bg;
        const char* both;
    } cases[] = {
        {"xterm-256color", 30, 20, "\033[38;5;30;48;5;20m"},
        {"linux", 1, 2, "\033[31;42m"},
        {"vt220", 1, 2, ""}, // no colours
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        test::DescribedTerminal t(c.term);
        ASSERT_TRUE(t.ok);
        std::string out;
        t.codes.appendBothColours(out, c.fg, c.bg);
        // `out` starts empty, so vt220 must append nothing at all. On linux, foreground 1 and
        // background 2 become 31 and 42.
        EXPECT_EQ(out, c.both);
    }
}

} // namespace
} // namespace bw

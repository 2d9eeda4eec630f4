/*
 * Feeds one string of escape sequences through parsePaneCells and checks glyph, colour and
 * attribute of the resulting cells, row by row.
 */
#include <gtest/gtest.h>

#include "support/tmux_session.h"

namespace bw::test {
namespace {

TEST(ParsePaneCells, ColoursCarryOverFromRowToRowUntilReset) {
    auto cells = parsePaneCells("\033[38;5;248m\033[48;5;16mab\n"
                                "c\033[0m\033[1;93;104m═\033[39;49m \n"
                                "\033[31;42mx\033[7my");
    ASSERT_EQ(cells.size(), 3u);
    ASSERT_EQ(cells[0].size(), 2u);
    ASSERT_EQ(cells[1].size(), 3u);
    EXPECT_EQ(cells[0][1].glyph, "b");
    EXPECT_EQ(cells[1][0].fg, 248);
    EXPECT_EQ(cells[1][0].bg, 16);
    EXPECT_EQ(cells[1][1].glyph, "═");
    // Codes 93 and 104 are the bright ranges: 93 - 90 + 8 = 11 and 104 - 100 + 8 = 12.
    EXPECT_EQ(cells[1][1].fg, 11);
    EXPECT_EQ(cells[1][1].bg, 12);
    EXPECT_TRUE(cells[1][1].bold);
    EXPECT_EQ(cells[1][2].fg, -1);
    EXPECT_EQ(cells[1][2].bg, -1);
    // 39 and 49 reset only the colours, so bold stays on.
    EXPECT_TRUE(cells[1][2].bold);
    EXPECT_EQ(cells[2][0].fg, 1);
    EXPECT_EQ(cells[2][0].bg, 2);
    EXPECT_FALSE(cells[2][0].reverse);
    EXPECT_TRUE(cells[2][1].reverse);
}

} // namespace
} // namespace bw::test

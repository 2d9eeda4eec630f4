/*
 * Pins the conversions that turn VGA colours and RGB tints into what a terminal can show: an entry
 * of the 256-colour palette, one of 8 or 16 basic colours, or an escape sequence around a line.
 * The last test covers scaling a DAC level to thousandths.
 */
#include <gtest/gtest.h>

#include "platform/terminal_colours.h"

namespace bw {
namespace {

TEST(NearestFixedColour, StandsInForTheVgaColoursAndTheProgramsTints) {
    // Each expected entry is 16 or above, because terminals commonly let the user change 0 to 15.
    const int vga[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(nearestFixedColour(standardPalette[i]), vga[i]);
    }
    EXPECT_EQ(nearestFixedColour({10, 10, 12}), 235); // the file list
    EXPECT_EQ(nearestFixedColour({12, 12, 20}), 237); // value fields
    EXPECT_EQ(nearestFixedColour({24, 24, 40}), 61);  // value fields in edit mode
}

TEST(NearestBasicColour, MapsVgaOrderToTerminalOrder) {
    // VGA numbers blue first, terminals red first.
    EXPECT_EQ(nearestBasicColour(standardPalette[1], 8), 4);
    EXPECT_EQ(nearestBasicColour(standardPalette[4], 8), 1);
    // 14 is 8 + 6; swapping red and blue turns 6 (110) into 3 (011), which gives 11.
    EXPECT_EQ(nearestBasicColour(standardPalette[14], 16), 11);
    EXPECT_EQ(nearestBasicColour(standardPalette[15], 16), 15);
    EXPECT_LT(nearestBasicColour(standardPalette[15], 8), 8);
    EXPECT_EQ(nearestBasicColour({10, 10, 12}, 8), 0);
}

TEST(ColouredLine, GivesEachVgaColourItsAnsiCode) {
    const struct {
        int vga;
        const char* line;
    } cases[] = {{7, "\033[37mDone\033[0m"},  {1, "\033[34mDone\033[0m"},
                 {4, "\033[31mDone\033[0m"},  {6, "\033[33mDone\033[0m"},
                 {14, "\033[93mDone\033[0m"}, {9, "\033[94mDone\033[0m"}};
    for (const auto& c : cases) EXPECT_EQ(colouredLine("Done", c.vga), c.line) << c.vga;
}

TEST(DacToPermille, SpansTheWholeScale) {
    EXPECT_EQ(dacToPermille(0), 0);
    EXPECT_EQ(dacToPermille(63), 1000);
    // 42 * 1000 / 63 is 666.67, and the fraction is dropped.
    EXPECT_EQ(dacToPermille(42), 666);
}

} // namespace
} // namespace bw

/*
 * Checks how console input becomes single KeyCode numbers, and the small helpers for waiting,
 * cursor, bell and palette. The tests that read input queue strokes, pastes or clicks in the
 * harness's scripted terminal, which hands them out in order; the helper tests compare the
 * console's screen or the terminal's bell count instead.
 */
#include <gtest/gtest.h>

#include "platform/console_layer.h"
#include "support/harness.h"

namespace bw {
namespace {

// A stroke of 0 and a second byte becomes that byte plus 128, as 59 gives 187, but a second byte
// already at 128 or above stays, as 132 does. A lone byte below 128 is its own code, and one from
// 128 up gets 0x100 added, so 0x84 gives 0x184.
TEST(ReadKeyCode, PcStrokesGiveTheKeyTable) {
    // The bytes a PC keyboard gives, and the KeyCode each must become.
    const struct {
        Stroke stroke;
        int expected;
    } cases[] = {{{0, 59}, 187},  {{0, 68}, 196},  {{0, 35}, 163}, {{0, 25}, 153}, {{0, 83}, 211},
                 {{0, 118}, 246}, {{0, 132}, 132}, {{0, 71}, 199}, {{0, 3}, 131},  {{'a'}, 97},
                 {{'A'}, 65},     {{27}, 27},      {{8}, 8},       {{0}, 0},       {{0x84}, 0x184},
                 {{0xE1}, 0x1E1}, {{0xFF}, 0x1FF}};
    test::Harness h;
    for (const auto& c : cases) h.terminal.strokes.push_back(c.stroke);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(readKeyCode(h.p().console), c.expected);
    }
}

TEST(ReadKeyCode, TypedLettersAreNeverExtendedKeys) {
    // ä is byte 132, which is also Ctrl-PgUp's KeyCode; é is 130, ú is 163 (Alt-H).
    for (uint8_t letter : {0x84, 0x82, 0xA3}) {
        test::Harness h;
        h.terminal.strokes.push_back({letter});
        KeyCode k = readKeyCode(h.p().console);
        EXPECT_NE(k, key::ctrlPgUp);
        EXPECT_NE(k, key::altH);
        // 0x84 arrives as 0x184, and typedByte must give the letter's own byte back.
        EXPECT_EQ(typedByte(k), letter);
    }
}

TEST(ReadKeyCode, PasteAndMouseKeepWhatTheyCarry) {
    test::Harness h;
    h.terminal.paste("J\x94rg");
    h.terminal.click(3, 14);
    h.terminal.strokes.push_back(Stroke::withoutGlyph());
    EXPECT_EQ(readKeyCode(h.p().console), key::paste);
    // lastInput tells of the latest read, so it is checked before the next one replaces it.
    EXPECT_EQ(h.p().console.lastInput().bytes, (std::vector<uint8_t>{'J', 0x94, 'r', 'g'}));
    EXPECT_EQ(readKeyCode(h.p().console), key::mouse);
    EXPECT_EQ(h.p().console.lastInput().mouse, (MouseReport{MouseReport::Action::click, 3, 14}));
    EXPECT_EQ(readKeyCode(h.p().console), key::noGlyph);
}

TEST(WaitForStroke, TakesAKeyStrokeWholeAndPassesOverPasteAndMouse) {
    test::Harness h;
    h.terminal.paste("yes");
    h.terminal.click(3, 14);
    h.terminal.strokes.push_back({0, 72});
    h.terminal.strokes.push_back({'z'});
    waitForStroke(h.p().console);
    // Had the wait taken only the 0 of the arrow stroke, its 72 would be read here before the z.
    EXPECT_EQ(readKeyCode(h.p().console), 'z');
}

TEST(ToggleCursor, FlipsVisibility) {
    test::Harness h;
    toggleCursor(h.p().console);
    EXPECT_FALSE(h.p().console.screen().cursorVisible);
    toggleCursor(h.p().console);
    EXPECT_TRUE(h.p().console.screen().cursorVisible);
}

TEST(Beep, SoundsTheBellAndDrawsNothing) {
    test::Harness h;
    Screen before = h.p().console.screen();
    beep(h.p().console);
    EXPECT_EQ(h.terminal.bells, 1);
    EXPECT_EQ(h.p().console.screen().cells, before.cells);
}

TEST(SetPaletteColour, ChangesOneRegister) {
    test::Harness h;
    setPaletteColour(h.p().console, 4, 24, 24, 40);
    EXPECT_EQ(h.p().console.screen().palette[4], (Rgb{24, 24, 40}));
    EXPECT_EQ(h.p().console.screen().palette[2], standardPalette[2]);
}

} // namespace
} // namespace bw

#include <gtest/gtest.h>

#include "platform/console_layer.h"
#include "support/harness.h"

namespace bw {
namespace {

TEST(ReadKeyCode, ExtendedKeysGiveTheirScanCodePlus128AndCtrlPgUpStays132) {
    const struct {
        KeyCode key;
        int expected;
    } cases[] = {{key::f1, 187},
                 {key::f10, 196},
                 {key::altH, 163},
                 {key::del, 211},
                 {key::ctrlPgDn, 246},
                 {key::ctrlPgUp, 132},
                 {key::home, 199},
                 {'a', 97},
                 {'A', 65},
                 {key::esc, 27},
                 {key::backspace, 8}};
    test::Harness h;
    for (const auto& c : cases) h.terminal.key(c.key);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(readKeyCode(h.p()), c.expected);
    }
}

TEST(ReadKeyCode, ALoneZeroIsZero) {
    test::Harness h;
    h.terminal.strokes.push_back({0});
    EXPECT_EQ(readKeyCode(h.p()), 0);
}

TEST(ToggleCursor, FlipsVisibility) {
    test::Harness h;
    toggleCursor(h.p());
    EXPECT_FALSE(h.p().console.screen().cursorVisible);
    toggleCursor(h.p());
    EXPECT_TRUE(h.p().console.screen().cursorVisible);
}

TEST(Beep, SoundsTheBellAndDrawsNothing) {
    test::Harness h;
    Screen before = h.p().console.screen();
    beep(h.p());
    EXPECT_EQ(h.terminal.bells, 1);
    EXPECT_EQ(h.p().console.screen().cells, before.cells);
}

TEST(SetPaletteColour, ChangesOneRegister) {
    test::Harness h;
    setPaletteColour(h.p(), 4, 24, 24, 40);
    EXPECT_EQ(h.p().console.screen().palette[4], (Rgb{24, 24, 40}));
    EXPECT_EQ(h.p().console.screen().palette[2], standardPalette[2]);
}

} // namespace
} // namespace bw

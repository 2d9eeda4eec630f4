#include <gtest/gtest.h>

#include <string>

#include "platform/curses/busy_screen.h"
#include "platform/curses/described_terminal.h"
#include "platform/curses/frame_writer.h"

namespace bw {
namespace {

// The looks where the terminal has entries of its own for the 16 colours: 16 and up.
Looks ownEntries() {
    Looks looks;
    for (int attr = 0; attr < 256; ++attr)
        looks[static_cast<size_t>(attr)] = {static_cast<int16_t>(16 + (attr & 15)),
                                            static_cast<int16_t>(16 + ((attr >> 4) & 7)), false};
    return looks;
}

// A writer for an xterm-256color terminal of 80x25 and the bytes of each frame.
struct Writer {
    test::DescribedTerminal terminal{"xterm-256color"};
    FrameWriter writer{terminal.codes};
    Looks looks = ownEntries();
    std::string frame(const Screen& s) {
        std::string out;
        writer.frame(s, looks, out);
        return out;
    }
};

using test::busyScreen;

TEST(FrameWriter, SendsOnlyWhatChanged) {
    Writer w;
    Screen s = busyScreen();
    size_t full = w.frame(s).size();
    EXPECT_GT(full, 2000u);
    EXPECT_LT(w.frame(s).size(), 16u) << "nothing changed";
    for (int c = 1; c <= screenColumns; ++c) s.at(c, 12).ch = 'x';
    size_t oneRow = w.frame(s).size();
    EXPECT_GT(oneRow, 80u);
    EXPECT_LT(oneRow, 200u);
    RecordProperty("full_repaint_bytes", std::to_string(full));
    RecordProperty("one_row_bytes", std::to_string(oneRow));
}

// One changed cell costs its move, the colour half that changed and its glyph; no frame ends
// in a reset that the next one must undo.
TEST(FrameWriter, OneChangedCellSendsOnlyTheColourHalfThatChanged) {
    const struct {
        const char* what;
        uint8_t attr;
        const char* sent; // at column 41 of the row just drawn in the colours 0x2F
    } cases[] = {
        {"the same colours", 0x2F, "\033[41Gx"},
        {"another foreground", 0x2E, "\033[41G\033[38;5;30mx"},
        {"another background", 0x4F, "\033[41G\033[48;5;20mx"},
        {"both", 0x4E, "\033[41G\033[38;5;30;48;5;20mx"},
        {"another foreground on a blank", 0x2E, "\033[41G "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Writer w;
        Screen s = busyScreen();
        s.cursorVisible = false;
        for (int col = 1; col <= screenColumns; ++col) s.at(col, 12).attr = 0x2F;
        w.frame(s);
        // The pen is left at the end of the last row drawn; draw row 12 last so it is its own.
        for (int col = 1; col <= screenColumns; ++col) s.at(col, 12).ch = 'y';
        w.frame(s);
        s.at(41, 12) = {static_cast<uint8_t>(c.sent[std::string(c.sent).size() - 1]), c.attr};
        EXPECT_EQ(w.frame(s), c.sent);
    }
}

// An unchanged cell between two changes is written again only where that is cheaper than a
// move and the pen draws it as it is.
TEST(FrameWriter, AGapIsBridgedOnlyInItsOwnColours) {
    const struct {
        const char* what;
        uint8_t gapAttr;
        const char* sent;
    } cases[] = {
        {"the gap in the same colours", 0x17, "\033[10d\r\033[48;5;17mxyz"},
        {"the gap on another background", 0x27, "\033[10d\r\033[48;5;17mx\033[Cz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Writer w;
        Screen s;
        s.cursorVisible = false;
        for (int col = 1; col <= 3; ++col) s.at(col, 10) = {'a', 0x17};
        s.at(2, 10) = {'y', c.gapAttr};
        w.frame(s);
        s.at(1, 10).ch = 'x';
        s.at(3, 10).ch = 'z';
        EXPECT_EQ(w.frame(s), c.sent);
    }
}

TEST(FrameWriter, GlyphsGoOutAsUtf8AndNoControlByte) {
    Writer w;
    Screen s;
    const uint8_t bytes[] = {0x01, 0x07, 0x08, 0x0A, 0x0D, 0x1B, 0x7F, 0xCD, 0xBA, 0xFF};
    // On blue, so that the last one, a blank, is sent too.
    for (size_t i = 0; i < sizeof bytes; ++i) s.at(static_cast<int>(i) + 1, 1) = {bytes[i], 0x17};
    std::string out = w.frame(s);
    EXPECT_NE(out.find("☺•◘◙♪←⌂═║\u00A0"), std::string::npos);
    // Only the terminal's own controls: escape sequences and cursor motion.
    for (char c : out) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 32) {
            EXPECT_TRUE(u == 0x1B || u == '\r' || u == '\n' || u == '\b') << int{u};
        }
    }
}

TEST(FrameWriter, AForgottenTerminalIsClearedAndDrawnWhole) {
    Writer w;
    Screen s = busyScreen();
    w.frame(s);
    w.writer.forget();
    std::string out = w.frame(s);
    EXPECT_EQ(out.rfind(w.terminal.codes.resetAttributes + w.terminal.codes.clearScreen, 0), 0u);
    EXPECT_GT(out.size(), 2000u);
}

} // namespace
} // namespace bw

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/curses/busy_screen.h"
#include "platform/curses/described_terminal.h"
#include "platform/curses/frame_writer.h"
#include "platform/curses/terminal_screen.h"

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

// The looks of a terminal of eight colours, the bright ones bold; of none, bold alone.
Looks eightColours(bool colours) {
    Looks looks;
    for (int attr = 0; attr < 256; ++attr) {
        const int16_t fg = colours ? static_cast<int16_t>(attr & 7) : -1;
        const int16_t bg = colours ? static_cast<int16_t>((attr >> 4) & 7) : -1;
        looks[static_cast<size_t>(attr)] = {fg, bg, (attr & 8) != 0};
    }
    return looks;
}

Looks looksOf(const std::string& term) {
    if (term == "linux") return eightColours(true);
    if (term == "vt100" || term == "vt220") return eightColours(false);
    return ownEntries();
}

// A writer for a terminal of 80x25 (xterm-256color unless told) and the bytes of each frame.
struct Writer {
    explicit Writer(const char* term = "xterm-256color") : terminal(term), looks(looksOf(term)) {}
    test::DescribedTerminal terminal;
    FrameWriter writer{terminal.codes};
    Looks looks;
    std::string frame(const Screen& s) {
        std::string out;
        writer.frame(s, looks, out);
        return out;
    }
};

using test::busyScreen;

std::string differences(const test::TerminalScreen& t, const Screen& model, const Looks& looks);

TEST(FrameWriter, SendsOnlyWhatChanged) {
    Writer w;
    Screen s = busyScreen();
    size_t full = w.frame(s).size();
    EXPECT_GT(full, 2000u);
    EXPECT_LT(w.frame(s).size(), 16u) << "nothing changed";
    for (int c = 1; c <= screenColumns; ++c) s.at(c, 12).ch = c % 2 ? 'x' : 'y';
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

// A run of one cell goes out once with a count where the terminal repeats a character, as
// xterm's description says it does; tmux's does not, so there each cell is written.
TEST(FrameWriter, ARunOfOneCellIsSentOnceWithACountWhereTheTerminalRepeats) {
    for (const char* term : {"xterm-256color", "tmux-256color"}) {
        SCOPED_TRACE(term);
        Writer w(term);
        Screen s;
        s.cursorVisible = false;
        test::TerminalScreen shown(screenRows, screenColumns);
        shown.apply(w.frame(s));
        for (int c = 11; c <= 50; ++c) s.at(c, 10) = {'-', 0x1E};
        for (int c = 51; c <= 80; ++c) s.at(c, 10) = {' ', 0x10};
        const std::string bytes = w.frame(s);
        shown.apply(bytes);
        EXPECT_EQ(differences(shown, s, w.looks), "");
        if (std::string(term) == "xterm-256color")
            EXPECT_LT(bytes.size(), 50u) << bytes;
        else
            EXPECT_GT(bytes.size(), 70u);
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

// A name of its own for entry k, unlike its neighbours'.
std::string entryName(int k) {
    static const char* const syllables[] = {"ka", "zo", "mi", "tra", "nox", "el", "ve", "lu"};
    std::string name;
    for (int n = k; n > 0; n /= 8) name += syllables[n % 8];
    return name;
}

void write(Screen& s, int column, int row, const std::string& text, uint8_t attr) {
    for (size_t i = 0; i < text.size() && column + static_cast<int>(i) <= screenColumns; ++i)
        s.at(column + static_cast<int>(i), row) = {static_cast<uint8_t>(text[i]), attr};
}

// A screen laid out as the browser's: a list of 60 entries on rows 5 to 19 with the current
// one on the bar of row 12, beside it a panel of the current entry's numbered lines, the
// details below and the real name on the bottom row.
Screen listScreen(int current) {
    Screen s;
    s.cursorVisible = false;
    write(s, 26, 1, "Lister of entries", 0x1A);
    for (int row = 5; row <= 19; ++row) {
        const int k = current + row - 12;
        const uint8_t attr = row == 12 ? 0x1F : static_cast<uint8_t>(0x2A + k % 3);
        for (int c = 1; c <= 42; ++c) s.at(c, row) = {' ', row == 12 ? attr : uint8_t{0x27}};
        if (k >= 1 && k <= 60) {
            char line[48];
            std::snprintf(line, sizeof line, "    %-8s MOD %12d  %02d-%02d-19%02d",
                          entryName(k).c_str(), k * 7919 % 100000, k % 12 + 1, k % 28 + 1,
                          90 + k % 10);
            write(s, 1, row, line, attr);
        }
        s.at(43, row) = {0xBA, 0x07};
        const int line = row - 4;
        if (line <= 3 + current % 12) {
            char number[8];
            std::snprintf(number, sizeof number, "%3d:", line);
            write(s, 44, row, number, 0x08);
            write(s, 48, row, entryName(current * 13 + line) + " " + entryName(line * 5), 0x0B);
        }
    }
    write(s, 1, 21, "Title    : ", 0x0F);
    write(s, 12, 21, "Song " + entryName(current), 0x4B);
    write(s, 2, 25, "Press Alt-H for help " + entryName(current) + ".mod", 0x1E);
    return s;
}

// What the terminal shows differs from the model at: the first few cells, for a failure.
std::string differences(const test::TerminalScreen& t, const Screen& model, const Looks& looks) {
    std::string out;
    int found = 0;
    for (int r = 0; r < screenRows; ++r)
        for (int c = 0; c < screenColumns; ++c) {
            if (r == screenRows - 1 && c == screenColumns - 1) continue; // may stay unwritten
            const ShownCell want = shownCell(model.cells[r][c], looks);
            const auto& got = t.at(r, c);
            const bool blank = isBlankGlyph(want.ch);
            const bool same = got.bg == want.look.bg &&
                              (blank ? got.glyph == " " || got.glyph == "\u00A0"
                                     : got.glyph == glyphBytes(want.ch) && got.fg == want.look.fg &&
                                           got.bold == want.look.bold);
            if (!same && ++found <= 3)
                out += "row " + std::to_string(r + 1) + " column " + std::to_string(c + 1) + ": '" +
                       got.glyph + "' " + std::to_string(got.fg) + "/" + std::to_string(got.bg) +
                       " where the model has '" + glyphBytes(want.ch) + "'\n";
        }
    return out;
}

// The list steps by a row either way, by two, jumps and steps again: after every frame the
// terminal shows the model, whether the writer scrolled or drew, on every kind of terminal
// (whole rows scroll, so the panel beside the list is drawn again where it moved wrongly),
// whether or not the tty returns to the first column at a line feed, with a tab stop of the
// program's own at the panel's text or none.
TEST(FrameWriter, AfterAScrollTheTerminalShowsTheModel) {
    const std::vector<int> steps = {1, 2, 3, 4, 6, 5, 4, 2, 30, 31, 32, 33, 31, 30, 45, 46, 60, 59};
    for (const char* term :
         {"xterm-256color", "tmux-256color", "screen-256color", "linux", "vt100", "vt220"})
        for (int way = 0; way < 3; ++way) {
            const bool returns = way == 1, tabs = way == 2;
            SCOPED_TRACE(std::string(term) + (returns ? ", a line feed returns" : "") +
                         (tabs ? ", a tab stop at the panel's text" : ""));
            Writer w(term);
            ASSERT_TRUE(w.terminal.ok);
            if (tabs) {
                ASSERT_TRUE(w.terminal.codes.useTabStops({47}));
            }
            test::TerminalScreen shown(screenRows, screenColumns);
            shown.lineFeedReturns(returns);
            int scrolled = 0;
            for (int current : steps) {
                SCOPED_TRACE("entry " + std::to_string(current));
                const Screen s = listScreen(current);
                const std::string bytes = w.frame(s);
                shown.apply(bytes);
                EXPECT_EQ(differences(shown, s, w.looks), "");
                const TerminalCodes& codes = w.terminal.codes;
                // A scroll region is set back to the whole screen after its scroll.
                scrolled +=
                    bytes.find(codes.scrollRegion(0, screenRows - 1)) != std::string::npos ||
                    bytes.find(codes.deleteLines(1)) != std::string::npos;
            }
            EXPECT_EQ(shown.unknown(), "");
            EXPECT_GT(scrolled, 4) << "the steps of a row are scrolled";
        }
}

// On a terminal larger than the screen, what lies right of and below it stays as the
// terminal left it, blank in its own colours, however the rows were scrolled.
TEST(FrameWriter, AScrollLeavesTheRestOfALargerTerminalBlank) {
    for (const char* term : {"xterm-256color", "tmux-256color", "linux"}) {
        SCOPED_TRACE(term);
        Writer w(term);
        ASSERT_TRUE(w.terminal.ok);
        constexpr int height = 30, width = 100;
        w.terminal.codes.read(height, width);
        test::TerminalScreen shown(height, width);
        for (int current : {1, 2, 3, 4, 3, 2, 20, 21}) {
            SCOPED_TRACE("entry " + std::to_string(current));
            const Screen s = listScreen(current);
            shown.apply(w.frame(s));
            EXPECT_EQ(differences(shown, s, w.looks), "");
            std::string outside;
            for (int r = 0; r < height; ++r)
                for (int c = 0; c < width; ++c)
                    if ((r >= screenRows || c >= screenColumns) && shown.at(r, c).bg != -1 &&
                        outside.empty())
                        outside = "row " + std::to_string(r + 1) + " column " +
                                  std::to_string(c + 1) + " has background " +
                                  std::to_string(shown.at(r, c).bg);
            EXPECT_EQ(outside, "");
        }
    }
}

// A step of the list costs far less scrolled than drawn again row by row; a page, which
// leaves no row where it was, no more than drawing it.
TEST(FrameWriter, AStepIsCheaperScrolledAndAPageNoDearer) {
    for (const char* term : {"xterm-256color", "tmux-256color"}) {
        SCOPED_TRACE(term);
        Writer scrolling(term), rows(term);
        rows.writer.neverScroll();
        size_t scrolled = 0, drawn = 0;
        for (int current = 1; current <= 30; ++current) {
            const Screen s = listScreen(current);
            const size_t a = scrolling.frame(s).size(), b = rows.frame(s).size();
            if (current > 1) scrolled += a, drawn += b;
        }
        EXPECT_LT(scrolled, drawn * 8 / 10);
        const Screen page = listScreen(45);
        EXPECT_LE(scrolling.frame(page).size(), rows.frame(page).size());
    }
}

} // namespace
} // namespace bw

/*
 * Checks the file name in the bottom row beside the help hint: its conversion to code page 437
 * glyphs, its cut to 57 cells, and its change with the highlighted entry. One test draws the
 * screen and the details directly; the other sends keys through the browse loop and then through
 * edit mode.
 */
#include <gtest/gtest.h>

#include "browser/main_screen.h"
#include "browser/panels.h"
#include "driver/driver.h"
#include "editor/edit_mode.h"
#include "support/add_file.h"
#include "support/browse_fixture.h"

namespace bw {
namespace {

using test::expectCells;

struct NameBarTest : ::testing::Test {
    test::Harness h;
    Program& p = h.p();
    const Screen& s() { return p.console.screen(); }
    // Row 25 from the help hint on: the hint, a blank, 57 cells of name, column 80 black.
    void expectBar(const std::string& shown) {
        expectCells(s(), 1, 25, " Press Alt-H for help ", 30);
        // Padding to all 57 cells exposes leftovers of a longer name. The expected text must not
        // exceed 57 characters, or the unsigned subtraction would wrap.
        expectCells(s(), 23, 25, shown + std::string(57 - shown.size(), ' '), 30);
        expectCells(s(), 80, 25, " ", 0);
    }
};

TEST_F(NameBarTest, ShowsTheRealNameAsItIsInGlyphs) {
    // 42 + 12 = 54 characters, the most that fit behind three dots.
    const std::string tail54 = std::string(42, 'x') + " (final).mod";
    const std::string exact57 = std::string(53, 'y') + ".mod";
    std::string accents;
    // With ".xm" this makes 103 characters; the last 54 are 51 letters and the extension.
    for (int i = 0; i < 100; ++i) accents += "\xC3\xA9";
    const struct {
        std::string real, shown;
    } cases[] = {
        {"my favourite song (demo).mod", "my favourite song (demo).mod"},
        {"\xC3\x86nima d\xC3\xA9j\xC3\xA0 vu.s3m", "\x92nima d\x82j\x85 vu.s3m"},
        {"\xE6\x97\xA5\xE6\x9C\xAC.mod", "??.mod"},
        {"caf\xE9 \x1b[2J\x07.mod", "caf? ?[2J?.mod"},
        {exact57, exact57},
        {std::string(201, 'x') + tail54, "..." + tail54}, // 255 bytes
        {"z" + exact57, "..." + exact57.substr(3)},
        {accents + ".xm", "..." + std::string(51, '\x82') + ".xm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.real);
        p.state = {};
        p.records.clear();
        test::addFile(p, c.real);
        p.console.attr = 0; // as each cycle leaves it before the frame is drawn
        drawMainScreen(p);
        drawDetails(p);
        expectBar(c.shown);
        // The fields still get the cursor.
        EXPECT_EQ(s().cursorColumn, 12);
        EXPECT_EQ(s().cursorRow, 22);
    }
}

TEST_F(NameBarTest, FollowsTheCursorInBrowseAndEditMode) {
    for (const char* name : {"my favourite song (demo).mod", "my favourite song (final mix).mod",
                             "\xC3\x86nima d\xC3\xA9j\xC3\xA0 vu.s3m"})
        test::addFile(p, name);
    test::fillSongText(p, 3);
    drawMainScreen(p);
    auto run = [&](std::initializer_list<KeyCode> keys) {
        h.terminal.keys(keys);
        // ScriptEnded comes when a key is wanted after the last scripted one, so the bar is
        // checked as it stood while waiting.
        EXPECT_THROW(browseLoop(p), ScriptEnded);
    };
    run({});
    expectBar("my favourite song (demo).mod");
    run({key::down});
    expectBar("my favourite song (final mix).mod");
    // Tab switches to edit mode, where F2 moves on to the third file.
    run({key::tab, key::f2});
    ASSERT_TRUE(p.state.editMode);
    expectBar("\x92nima d\x82j\x85 vu.s3m");
    // F1 goes one file back, from the third to the second.
    h.terminal.keys({key::f1});
    EXPECT_THROW(runEditMode(p), ScriptEnded);
    expectBar("my favourite song (final mix).mod");
}

} // namespace
} // namespace bw

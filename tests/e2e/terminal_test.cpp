/*
 * Drives the keytest binary inside real tmux panes and judges it by what a user would see:
 * rendered rows, cell colours and the exit code. A session is started with its size, TERM, locale
 * or trailing shell set in the options, and the test waits for a known first row before it goes
 * on, since the program draws in its own time. The session then ends by "q" with exit code 0 or,
 * in the signal test, by the signal itself.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "support/tmux_session.h"

namespace bw {
namespace {

const std::string keytest = std::string(BW_BINARY_DIR) + "/keytest";

// A macro and not a function, because GTEST_SKIP returns from the function it stands in; inside a
// helper it would leave only the helper and the test would run on.
#define SKIP_WITHOUT_TMUX()                                                                        \
    if (!test::tmuxAvailable()) GTEST_SKIP() << "tmux is not installed"

TEST(TerminalBackEnd, ASmallTerminalShowsTheNoticeAndKeepsTheKeysUntilItIsResized) {
    SKIP_WITHOUT_TMUX();
    test::TmuxOptions options;
    options.columns = 60;
    options.rows = 20;
    test::TmuxSession session({keytest}, options);
    ASSERT_TRUE(session.waitForRow(1, "Blurbwright needs 80x25, this terminal is 60x20"))
        << session.screenText();
    // Sent while only the notice is on screen; the count of 2 after the resize proves that neither
    // key was lost.
    session.sendKeys({"a", "F1"});

    session.resize(80, 25);
    ASSERT_TRUE(session.waitForRow(3, "count: 2")) << session.screenText();
    EXPECT_EQ(session.row(1), "keytest ready");
    EXPECT_EQ(session.row(2), "last: 187");

    // One column short is enough for the notice, although 30 rows are more than needed.
    session.resize(79, 30);
    ASSERT_TRUE(session.waitForRow(1, "Blurbwright needs 80x25, this terminal is 79x30"))
        << session.screenText();
    session.resize(100, 30);
    ASSERT_TRUE(session.waitForRow(1, "keytest ready")) << session.screenText();
    // Newest first: 187 is F1 and 97 is "a", so the keys read earlier outlast a second notice.
    EXPECT_EQ(session.row(4), "187 97");
    session.sendKey("q");
    EXPECT_EQ(session.exitCode(), 0);
}

TEST(TerminalBackEnd, ASignalWhileAKeyIsAwaitedGivesTheTerminalBack) {
    SKIP_WITHOUT_TMUX();
    const struct {
        int signal;
        // 128 plus the signal number, as shells report it: SIGTERM is 15, so 143.
        int code;
    } cases[] = {{SIGTERM, 143}, {SIGHUP, 129}, {SIGINT, 130}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        test::TmuxOptions options;
        options.shellAfter = true;
        test::TmuxSession session({keytest}, options);
        ASSERT_TRUE(session.waitForRow(1, "keytest ready")) << session.screenText();
        session.signal(c.signal);
        EXPECT_EQ(session.exitCode(), c.code);
        ASSERT_TRUE(session.waitForText("done-" + std::to_string(c.code))) << session.screenText();
        // The shell's screen again, echoing and taking lines as usual.
        session.type("echo hel''lo");
        session.sendKey("Enter");
        // The quotes tell output from input: the typed line shows hel''lo, and only the shell's
        // answer is a row of plain "hello".
        ASSERT_TRUE(session.waitFor([](const test::PaneRows& rows) {
            for (const auto& r : rows)
                if (test::withoutTrailingBlanks(r) == "hello") return true;
            return false;
        })) << session.screenText();
        EXPECT_NE(session.screenText().find("echo hel''lo"), std::string::npos);
        EXPECT_EQ(session.screenText().find("keytest ready"), std::string::npos);
    }
}

TEST(TerminalBackEnd, Cp437GlyphsShowUnderEveryTermAndWithoutAUtf8Locale) {
    SKIP_WITHOUT_TMUX();
    for (const char* term : {"xterm-256color", "tmux-256color", "screen-256color"})
        for (const char* lang : {"C.UTF-8", "C"}) {
            SCOPED_TRACE(std::string(term) + " " + lang);
            test::TmuxOptions options;
            options.term = term;
            options.lang = lang;
            test::TmuxSession session({keytest}, options);
            ASSERT_TRUE(session.waitForRow(1, "keytest ready")) << session.screenText();
            EXPECT_EQ(session.row(6), "☺═║╦╩►◄↑↓←⌂■");
            session.sendKey("q");
            EXPECT_EQ(session.exitCode(), 0);
        }
}

TEST(TerminalBackEnd, ColoursComeFromTheProgramsOwnEntries) {
    SKIP_WITHOUT_TMUX();
    const struct {
        const char* term;
        int fg, bg; // light grey on black
    } cases[] = {
        {"xterm-256color", 16 + 7, 16 + 0}, // entries of its own, defined to the VGA colours
        {"tmux-256color", 248, 16},         // the nearest fixed entries
        {"xterm", 7, 0},                    // the basic colours
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        test::TmuxOptions options;
        options.term = c.term;
        test::TmuxSession session({keytest}, options);
        ASSERT_TRUE(session.waitForRow(1, "keytest ready")) << session.screenText();
        auto cells = session.cells();
        ASSERT_FALSE(cells.empty());
        // "keytest ready" has 13 characters, so cell 12 is its last letter.
        ASSERT_GE(cells[0].size(), 13u);
        EXPECT_EQ(cells[0][0].glyph, "k");
        EXPECT_EQ(cells[0][0].fg, c.fg);
        EXPECT_EQ(cells[0][0].bg, c.bg);
        EXPECT_EQ(cells[0][12].fg, c.fg);
        session.sendKey("q");
        EXPECT_EQ(session.exitCode(), 0);
    }
}

} // namespace
} // namespace bw

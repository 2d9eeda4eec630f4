/*
 * Tests the yes-or-no questions and the help pages of the browser by feeding key strokes and
 * looking at the screen that was shown. A key reaches the browser in two ways: a test either puts
 * it in lastKey and calls handleBrowseKey, or queues it on the terminal and runs browseLoop.
 * Answers to a question and keys that turn or close the help come from the terminal's queue, so
 * they must be queued before the call. What is left in the queue afterwards shows whether a
 * question or a help page read too much.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "browser/browse_keys.h"
#include "driver/driver.h"
#include "editor/edit_mode.h"
#include "platform/program_exit.h"
#include "support/browse_fixture.h"
#include "support/program_end.h"
#include "support/recording_terminal.h"

namespace bw {
namespace {

using test::expectCells;

// Five files and three lines of song text on a scripted terminal. p and t refer into h, which must
// therefore be declared first.
struct QuestionTest : ::testing::Test {
    test::Harness h;
    Program& p = h.p();
    ScriptedTerminal& t = h.terminal;
    void SetUp() override {
        test::fillFiles(p, 5);
        test::fillSongText(p, 3);
    }
};

TEST_F(QuestionTest, AnswersToBothQuestions) {
    // The two questions part ways on Esc alone: it means yes to quitting but no to starting the
    // batch.
    const struct {
        std::vector<std::vector<uint8_t>> strokes;
        bool quit, execute;
    } cases[] = {
        {{{'Y'}}, true, true},
        {{{'y'}}, true, true},
        {{{13}}, true, true},
        {{{27}}, true, false},
        {{{'N'}}, false, false},
        {{{'n'}}, false, false},
        // Ignored: other characters, Space, cursor and function keys, and an extended
        // stroke whose scan code reads like "y" (Alt-2).
        {{{'x'}, {' '}, {0, 80}, {0, 59}, {0, 121}, {0, 132}, {'n'}}, false, false},
        {{{'x'}, {0, 72}, {'Y'}}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.strokes));
        for (bool quit : {true, false}) {
            t.strokes.assign(c.strokes.begin(), c.strokes.end());
            t.strokes.push_back({'z'}); // stays for whoever reads next
            bool answer = quit ? confirmQuit(p) : confirmExecute(p);
            EXPECT_EQ(answer, quit ? c.quit : c.execute) << (quit ? "quit" : "execute");
            // One stroke left means that reading stopped at the answer; a question that read on
            // would have taken the z too.
            EXPECT_EQ(t.strokes.size(), 1u);
        }
    }
}

TEST_F(QuestionTest, TheQuestionCoversTheHighlightBarAndLeavesTheWholeScreenAsWindow) {
    t.type("Y");
    confirmExecute(p);
    // The 18 characters of the question and 24 blanks fill columns 1 to 42, and column 43 beside
    // them keeps its colour.
    expectCells(t.shown, 1, 12, "Are You Sure?(Y/n)" + std::string(24, ' '), 94);
    EXPECT_EQ(t.shown.at(43, 12).attr, 0);
    // Row 24 lies far outside the question's row 12, so a window left at the size of the question
    // would show here.
    p.console.moveCursor(70, 24);
    EXPECT_EQ(p.console.screen().cursorRow, 24);
}

TEST_F(QuestionTest, EscThenEscEndsTheProgramWithTheExitScreen) {
    // This queued Esc is the answer; the one in lastKey below is the key that raises the question.
    t.key(key::esc);
    p.state.lastKey = key::esc;
    auto e = test::endOf(p, [&] { handleBrowseKey(p); });
    ASSERT_TRUE(e.has_value()) << "the program did not end";
    EXPECT_EQ(e->code, 0);
    ASSERT_FALSE(e->lines.empty());
    EXPECT_EQ(e->lines[0].text, "Blurbwright v1.1b");
}

// After a save that failed, the quit question says so and only Y throws the work away.
TEST_F(QuestionTest, QuittingWithUnsavedDescriptionsTakesAY) {
    // A file where the state directory should be: the store of the field fails.
    const std::filesystem::path blocker = h.configDir / "blocked";
    std::ofstream(blocker) << "x";
    // No directory can be made beneath a regular file, not even by root, so the save fails with
    // ENOTDIR wherever the test runs.
    h.os.env["XDG_STATE_HOME"] = blocker.string();
    p.state.currentIndex = 2;
    p.editFields[1].text = "Typed";
    storeEditFields(p);
    ASSERT_EQ(p.notice, "Descriptions not saved: Not a directory");

    t.type("Y");
    EXPECT_TRUE(confirmQuit(p));
    expectCells(t.shown, 1, 12, "Not saved! Are You Sure?(Y/n)" + std::string(13, ' '), 94);
    // Esc and Enter count as yes to the ordinary quit question, but with unsaved text they must
    // keep the program running.
    for (uint8_t answer : {uint8_t(key::esc), uint8_t(key::enter), uint8_t('n')}) {
        SCOPED_TRACE(int(answer));
        t.strokes = {{answer}};
        EXPECT_FALSE(confirmQuit(p));
    }
    // Esc asks, and a second Esc does not end the program.
    t.strokes = {{key::esc}};
    p.state.lastKey = key::esc;
    EXPECT_FALSE(test::endOf(p, [&] { handleBrowseKey(p); }).has_value());
    // lastKey still holds Esc, so this call asks the same question again and now gets a yes.
    t.type("y");
    EXPECT_TRUE(test::endOf(p, [&] { handleBrowseKey(p); }).has_value());
}

TEST_F(QuestionTest, EscThenNoChangesNothing) {
    // The tag, the row and the scroll position are set away from their starting values, so that a
    // reset of one of them would be noticed.
    p.table[2].tag = tagDizOnly;
    p.state.currentIndex = 2;
    p.state.songScroll = 9;
    t.type("n");
    p.state.lastKey = key::esc;
    handleBrowseKey(p);
    EXPECT_EQ(p.state.currentIndex, 2);
    EXPECT_EQ(p.state.songScroll, 9);
    EXPECT_EQ(p.table[2].tag, tagDizOnly);
    EXPECT_EQ(p.records.size(), 5u);
}

TEST_F(QuestionTest, EnterAsksBeforeTheBatch) {
    const struct {
        std::vector<KeyCode> keys;
        bool leaves;
    } cases[] = {
        {{key::enter, 'y'}, true},
        {{key::enter, key::enter}, true},
        {{key::enter, key::esc}, false},
        {{key::enter, 'n'}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.keys[1]));
        t.strokes.clear();
        // Down goes from the first row to the second and F1 tags it. The tag has to be there
        // afterwards whichever answer is given.
        t.keys({key::down, key::f1});
        for (KeyCode k : c.keys) t.key(k);
        bool left = true;
        try {
            browseLoop(p);
        } catch (const ScriptEnded&) {
            // ScriptEnded coming out of browseLoop means that the loop did not return by itself:
            // the answer was no and it went on to want another key.
            left = false;
        }
        EXPECT_EQ(left, c.leaves);
        EXPECT_EQ(p.table[p.state.currentIndex].tag, tagCompress);
        // Takes back the Down and the F1; otherwise the next case would start on row 2 and tag
        // another file.
        p.state.currentIndex = 1;
        p.table[2].tag = tagNone;
    }
}

TEST_F(QuestionTest, BrowseHelpFillsTheSongTextPanel) {
    const struct {
        int attr;
        std::string text;
    } lines[] = {
        {15, "Enter - Execute   | ESC - Quit"},    {15, "Space - Untag One | Del - Untag All "},
        {7, "F1 -         Compress+Diz"},          {7, "F2 -     Compress+Diz+Del"},
        {7, "F3 -     Make File_ID.Diz"},          {7, "F4 -            Untag One"},
        {7, "F5 -     All Compress+Diz"},          {7, "F6 - All Compress+Diz+Del"},
        {7, "F7 -            Untag All"},          {15, "F1 : \x01  F2 : \x02  F3 : \x03"},
        {15, "F4 : \xFF  F5 : \x01  F6 : \x02"},   {7, "TAB       - Toggle Into Edit Mode"},
        {7, "Ctrl+Pg\x18\x19 - Scroll Song Text"}, {7, "Alt-P     - Play/Stop Module"},
    };
    // F1 is the key that closes the help, not a command: it must not tag a file.
    t.key(key::f1);
    p.state.lastKey = key::altH;
    handleBrowseKey(p);
    for (int i = 0; i < 14; ++i) {
        const auto& line = lines[i];
        expectCells(t.shown, 44, 5 + i, line.text, line.attr);
        // The rest of the 37 columns is blanked in colour 15 even behind a line written in 7,
        // which covers the song text below.
        expectCells(t.shown, 44 + line.text.size(), 5 + i, std::string(37 - line.text.size(), ' '),
                    15);
    }
    // 21 characters from column 44 end at 64, and the 16 blanks after them reach column 80.
    expectCells(t.shown, 44, 19, "PgDn      - More Keys", 7);
    expectCells(t.shown, 65, 19, std::string(16, ' '), 15);
    // The cursor was hidden while the help stood on the terminal and is visible again in the
    // console once the help has returned.
    EXPECT_FALSE(t.shown.cursorVisible);
    EXPECT_TRUE(p.console.screen().cursorVisible);
    EXPECT_FALSE(p.console.keyWaiting()); // F1 was taken whole
}

// The walk's keys on the second page: PgDn turns to it, PgUp back, any other key ends the help
// (and is dropped); PgDn on the last page ends it too.
TEST_F(QuestionTest, BrowseHelpTurnsToTheWalksKeys) {
    const struct {
        int attr;
        std::string text;
    } second[] = {
        {7, "Alt-H     - Help"},
        {15, "Enter on <DIR> or Pack - Open It"},
        {15, "BkSp  - Folder Up | Leave Pack"},
        {7, "Alt-F     - Find"},
        {7, "Alt-N     - Find Next"},
        {7, "\x18\x19 PgUp PgDn Home End - Move"},
    };
    // A terminal that keeps the successive screens is needed here, since the pages replace one
    // another; hence a second Program beside the fixture's.
    test::RecordingTerminal r;
    Program q(h.os, r);
    test::fillFiles(q, 3);
    // The first four keys are read on pages 1, 2, 1 and 2, which gives the four screens in seen.
    // The fourth, PgDn on the last page, ends the help before F1 is read.
    r.keys({key::pgDn, key::pgUp, key::pgDn, key::pgDn, key::f1});
    q.state.lastKey = key::altH;
    handleBrowseKey(q);
    ASSERT_EQ(r.seen.size(), 4u);
    const Screen& page2 = r.seen[1];
    int row = 5;
    for (const auto& line : second) expectCells(page2, 44, row++, line.text, line.attr);
    // The loop has moved row past the six lines, from 5 to 11.
    expectCells(page2, 44, row, "PgUp      - Back", 7);
    EXPECT_EQ(test::rowText(r.seen[2], 5, 44, 73), "Enter - Execute   | ESC - Quit");
    EXPECT_EQ(test::rowText(r.seen[3], 5, 44, 59), "Alt-H     - Help");
    EXPECT_TRUE(q.console.keyWaiting()) << "F1 is left for the browser";
}

TEST_F(QuestionTest, ClosingTheHelpWithAnExtendedKeyLeavesNothingBehind) {
    t.key(key::altH);
    t.strokes.push_back({0, 32}); // Alt-D: its scan code alone would read as Space
    // The first stroke opens the help and the second closes it. The exception shows that the loop
    // then went round again and found no further key.
    EXPECT_THROW(browseLoop(p), ScriptEnded);
    EXPECT_EQ(p.state.currentIndex, 1);
    // The next pass painted the song text over the help.
    expectCells(t.shown, 44, 5, "  1:", 8);
    expectCells(t.shown, 48, 5, "NAME 1", 11);
}

} // namespace
} // namespace bw

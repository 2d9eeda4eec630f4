#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "e2e/program_in_terminal.h"

namespace bw::test {
namespace {

// 25 modules SONG01 to SONG25, under the TERM of the test.
class TypingInTerminal : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
        program.writeSettings(settingsText());
        for (int k = 1; k <= 25; ++k) {
            char name[16];
            std::snprintf(name, sizeof name, "song%02d.mod", k);
            program.writeModule(name, modModule("Song " + std::to_string(k), {"kick"}));
        }
        TmuxOptions options;
        options.term = GetParam();
        program.start(options);
    }
    TmuxSession& s() { return program.session(); }
    bool rowHas(int row, const std::string& text) { return test::rowHas(s(), row, text); }
    // The current file is the one on row 12.
    bool currentIs(int k) {
        char name[16];
        std::snprintf(name, sizeof name, "SONG%02d", k);
        return rowHas(12, std::string("    ") + name);
    }
    ProgramInTerminal program;
};

TEST_P(TypingInTerminal, KeysNeverMisfireAndLettersPastesAndClicksGoWhereTheyShould) {
    ASSERT_TRUE(currentIs(1)) << s().screenText();
    // PgDn twice pages twice: neither half of it is an Esc that asks to quit.
    s().sendKey("NPage");
    ASSERT_TRUE(currentIs(11)) << s().screenText();
    s().sendKey("NPage");
    ASSERT_TRUE(currentIs(21)) << s().screenText();
    // A sequence no key of the table sends changes nothing.
    s().type("\033[25~");
    s().type("\033[25~");
    s().sendKey("Up");
    ASSERT_TRUE(currentIs(20)) << s().screenText();
    EXPECT_FALSE(contains(s().screenText(), "Are You Sure"));

    // National letters type into the author field; a paste types only its text.
    s().sendKey("Home");
    ASSERT_TRUE(currentIs(1)) << s().screenText();
    s().sendKey("Tab");
    s().type("J\u00f6rg M\u00e4dchen");
    ASSERT_TRUE(rowHas(22, "Author   : J\u00f6rg M\u00e4dchen")) << s().screenText();
    s().sendKey("Enter");
    s().paste("Synth\033[6~\r\tpop\033");
    ASSERT_TRUE(rowHas(23, "SongStyle: Synth[6~pop")) << s().screenText();
    EXPECT_TRUE(currentIs(1)) << "the paste neither paged nor left the field";
    s().sendKey("Escape");

    // A paste in browse mode does nothing; a click on a list row moves there where the
    // terminal reports the mouse, and is nothing elsewhere.
    s().paste(" \r ");
    bool mouse = GetParam() != std::string("vt100") && GetParam() != std::string("vt220");
    s().type("\033[<0;10;14M");
    if (mouse) {
        ASSERT_TRUE(currentIs(3)) << s().screenText();
        s().type("\033[<0;10;10M");
    } else {
        s().sendKey("Down");
        ASSERT_TRUE(currentIs(2)) << s().screenText();
        s().sendKey("Up");
    }
    ASSERT_TRUE(currentIs(1)) << s().screenText();

    s().sendKey("F3");
    s().sendKey("Enter");
    ASSERT_TRUE(rowHas(12, "Are You Sure?(Y/n)")) << s().screenText();
    s().type("y");
    ASSERT_TRUE(s().waitFor([&](const PaneRows&) { return program.moduleExists("FILE_ID.DIZ"); }))
        << s().screenText();
    std::string diz = program.readModule("FILE_ID.DIZ");
    EXPECT_TRUE(contains(diz, "By J\x94rg M\x84"
                              "dchen\r\n"))
        << diz;
    EXPECT_TRUE(contains(diz, "Synth[6~pop")) << diz;
    ASSERT_TRUE(currentIs(1)) << s().screenText();
    EXPECT_TRUE(rowHas(22, "Author   : J\u00f6rg M\u00e4dchen"));
}

// A terminal that is not UTF-8 (Latin-1) and a slow link: a byte that is no UTF-8 is dropped
// alone and the keys after it come at once; the bytes of one key that come apart are one key.
TEST_P(TypingInTerminal, ABadByteDropsOnlyItselfAndAKeyInPiecesIsOneKey) {
    using namespace std::chrono_literals;
    ASSERT_TRUE(currentIs(1)) << s().screenText();
    for (auto gap : {40ms, 80ms}) {
        SCOPED_TRACE(gap.count());
        s().sendBytes("\033[B", gap);
        ASSERT_TRUE(currentIs(gap == 40ms ? 2 : 3)) << s().screenText();
        EXPECT_FALSE(contains(s().screenText(), "Are You Sure")) << "no part of it was an Esc";
    }
    const auto sent = TmuxSession::Clock::now();
    s().sendBytes("\xff\033[B");
    ASSERT_TRUE(currentIs(4)) << s().screenText();
    // The terminal library held the bytes after a bad one for half a second.
    EXPECT_LT(TmuxSession::Clock::now() - sent, 400ms);

    // Enter after a bad byte still moves on, twice; the letters of Latin-1 are no characters.
    s().sendKey("Tab");
    s().sendBytes("A\xff"
                  "BCD\rEFG\r");
    s().sendBytes("J\xe4ger Meister");
    ASSERT_TRUE(rowHas(24, "Comment  : Jger Meister")) << s().screenText();
    EXPECT_TRUE(rowHas(22, "Author   : ABCD")) << s().screenText();
    EXPECT_TRUE(rowHas(23, "SongStyle: EFG")) << s().screenText();
    s().sendKey("Escape");
    s().sendKey("Down");
    ASSERT_TRUE(currentIs(5)) << s().screenText();
    s().sendKey("Tab");
    s().paste("A\xff"
              "BC\xc3"
              "DE");
    ASSERT_TRUE(rowHas(22, "Author   : ABCDE")) << s().screenText();
}

// The archiver has the terminal in its normal modes, and a mode it leaves on is ended: its
// mouse motion reports never type into a field.
TEST(ModesAroundTheArchiver, AreOffWhileItRunsAndOursAgainAfter) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    ProgramInTerminal program;
    program.writeProgram("modearc", "echo running > started\n"
                                    "while [ ! -e go ]; do sleep 0.05; done\n"
                                    "printf '\\033[?1003h\\033[?1006h\\033[?1h'");
    program.writeSettings(settingsText("modearc", ""));
    program.writeModule("song.mod", modModule("Song", {"kick"}));
    TmuxOptions options;
    options.env.emplace_back("PATH", program.programDir().string() + ":/usr/bin:/bin");
    TmuxSession& s = program.start(options);
    ASSERT_TRUE(rowHas(s, 12, "SONG")) << s.screenText();
    EXPECT_EQ(s.format("#{mouse_sgr_flag}#{mouse_standard_flag}#{keypad_cursor_flag}"), "111");

    s.sendKey("F1");
    s.sendKey("Enter");
    ASSERT_TRUE(rowHas(s, 12, "Are You Sure?(Y/n)")) << s.screenText();
    s.type("y");
    ASSERT_TRUE(s.waitFor([&](const PaneRows&) { return program.moduleExists("started"); }));
    EXPECT_EQ(s.format("#{mouse_any_flag}#{keypad_cursor_flag}"), "00");
    std::ofstream(program.modules() / "go") << "go\n";

    ASSERT_TRUE(rowHas(s, 12, "    SONG")) << s.screenText();
    ASSERT_TRUE(s.waitFor([&](const PaneRows&) {
        return s.format("#{mouse_all_flag}#{mouse_sgr_flag}#{mouse_standard_flag}") == "011";
    })) << s.format("#{mouse_all_flag}#{mouse_sgr_flag}#{mouse_standard_flag}");
    s.sendKey("Tab");
    s.type("\033[<35;10;10M\033[M#**Ann");
    ASSERT_TRUE(rowHas(s, 22, "Author   : Ann")) << s.screenText();
    EXPECT_TRUE(rowHas(s, 12, "    SONG")) << "a motion report moves nothing";
}

INSTANTIATE_TEST_SUITE_P(Terms, TypingInTerminal, testing::ValuesIn(paneTerms),
                         [](const auto& info) { return termTestName(info.param); });

} // namespace
} // namespace bw::test

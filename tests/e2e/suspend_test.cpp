#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "e2e/program_in_terminal.h"

namespace bw::test {
namespace {

// Whether the pane shows the program: its own screen, the mouse reported to it.
bool programShown(const TmuxSession& s) {
    return s.format("#{alternate_on}#{mouse_any_flag}") == "11";
}

// What the user's shell has while the program is stopped: its normal screen, its own mouse.
bool shellShown(const TmuxSession& s) {
    return s.format("#{alternate_on}#{mouse_any_flag}") == "00";
}

class Suspend : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
        program.writeSettings(settingsText());
        program.writeModule("song.mod", modModule("Song", {"kick", "snare"}));
    }
    // In edit mode with a field half typed.
    void halfType(TmuxSession& s) {
        ASSERT_TRUE(s.waitForText("Title    : Song")) << s.screenText();
        s.sendKey("Tab");
        s.type("Half");
        ASSERT_TRUE(s.waitForText("Author   : Half")) << s.screenText();
    }
    // Back from the stop: the whole frame again, and the field goes on where it was.
    void expectWholeAgain(TmuxSession& s) {
        ASSERT_TRUE(s.waitFor([&](const PaneRows&) { return programShown(s); })) << s.screenText();
        EXPECT_TRUE(s.waitForText("Title    : Song")) << s.screenText();
        EXPECT_TRUE(s.waitForText("Author   : Half")) << s.screenText();
        EXPECT_TRUE(s.waitForText("SONG     MOD")) << s.screenText();
        s.type(" typed");
        EXPECT_TRUE(s.waitForText("Author   : Half typed")) << s.screenText();
    }

    ProgramInTerminal program;
};

TEST_F(Suspend, StoppedAndContinuedBySignalsTheTerminalIsGivenBackAndTheFrameComesBack) {
    auto& s = program.start();
    halfType(s);
    s.signal(SIGTSTP);
    EXPECT_TRUE(s.waitFor([&](const PaneRows&) { return shellShown(s); })) << s.screenText();
    EXPECT_FALSE(s.exitCode(std::chrono::milliseconds(300)));
    s.signal(SIGCONT);
    expectWholeAgain(s);
}

// Ctrl-Z in a shell with job control, then fg.
TEST_F(Suspend, CtrlZStopsTheProgramAndFgBringsItBackWhole) {
    TmuxOptions options;
    options.directory = program.modules();
    TmuxSession s({"bash", "--norc", "--noprofile", "-i"}, options);
    ASSERT_TRUE(s.waitForText("bash")) << s.screenText();
    s.type("XDG_CONFIG_HOME='" + (program.programDir() / "xdg").string() + "' XDG_STATE_HOME='" +
           (program.programDir() / "state").string() + "' '" +
           (program.programDir() / "blurbwright").string() + "'");
    s.sendKey("Enter");
    halfType(s);
    s.sendKey("C-z");
    ASSERT_TRUE(s.waitForText("Stopped")) << s.screenText();
    EXPECT_TRUE(shellShown(s));
    s.type("fg");
    s.sendKey("Enter");
    expectWholeAgain(s);
}

} // namespace
} // namespace bw::test

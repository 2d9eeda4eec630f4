#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>

#include "e2e/program_in_terminal.h"

namespace bw::test {
namespace {

namespace fs = std::filesystem;

// Whether the pane shows the program: its own screen, the mouse reported to it, the cursor
// keys in the keypad's mode.
bool programShown(const TmuxSession& s) {
    return s.format("#{alternate_on}#{mouse_any_flag}#{keypad_cursor_flag}") == "111";
}

// What the user's shell has while the program is stopped: its normal screen, its own mouse,
// plain cursor keys.
bool shellShown(const TmuxSession& s) {
    return s.format("#{alternate_on}#{mouse_any_flag}#{keypad_cursor_flag}") == "000";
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

    // Ctrl-Z with a field half typed, the shell's screen while stopped, then fg.
    void stopAtAFieldAndBringBack(TmuxSession& s) {
        halfType(s);
        s.sendKey("C-z");
        ASSERT_TRUE(s.waitForText("Stopped")) << s.screenText();
        EXPECT_TRUE(shellShown(s));
        s.type("fg");
        s.sendKey("Enter");
        expectWholeAgain(s);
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

// The program started from a shell with job control, the rest of the command line after it.
std::unique_ptr<TmuxSession> fromShell(const ProgramInTerminal& program,
                                       const std::string& after = "") {
    TmuxOptions options;
    options.directory = program.modules();
    auto s = std::make_unique<TmuxSession>(
        std::vector<std::string>{"bash", "--norc", "--noprofile", "-i"}, options);
    EXPECT_TRUE(s->waitForText("bash")) << s->screenText();
    s->type("PATH='" + program.programDir().string() + "':$PATH XDG_CONFIG_HOME='" +
            (program.programDir() / "xdg").string() + "' XDG_STATE_HOME='" +
            (program.programDir() / "state").string() + "' blurbwright" + after);
    s->sendKey("Enter");
    return s;
}

// Ctrl-Z in a shell with job control, then fg.
TEST_F(Suspend, CtrlZStopsTheProgramAndFgBringsItBackWhole) {
    stopAtAFieldAndBringBack(*fromShell(program));
}

// A job of more than one process (its screen lines piped on) stops whole, as the terminal's own
// Ctrl-Z would stop it, so that the shell gets the terminal back.
TEST_F(Suspend, CtrlZStopsAPipelineWholeAndFgBringsItBack) {
    stopAtAFieldAndBringBack(*fromShell(program, " | cat"));
}

// Ctrl-Z while the archiver runs stops both, and fg lets the batch go on to its end.
TEST_F(Suspend, CtrlZWhileTheArchiverRunsStopsBothAndFgGoesOn) {
    const fs::path started = program.programDir() / "started";
    program.writeProgram("slowarc", "touch '" + started.string() + "'\nsleep 1");
    program.writeSettings(settingsText("slowarc", ""));
    auto shell = fromShell(program);
    TmuxSession& s = *shell;
    ASSERT_TRUE(s.waitForText("SONG     MOD")) << s.screenText();
    s.sendKeys({"F1", "Enter"});
    ASSERT_TRUE(s.waitForText("Are You Sure?(Y/n)")) << s.screenText();
    s.type("y");
    ASSERT_TRUE(s.waitFor([&](const PaneRows&) { return fs::exists(started); }));
    s.sendKey("C-z");
    ASSERT_TRUE(s.waitForText("Stopped")) << s.screenText();
    s.type("fg");
    s.sendKey("Enter");
    ASSERT_TRUE(s.waitFor([&](const PaneRows&) { return programShown(s); })) << s.screenText();
    EXPECT_TRUE(s.waitForText("Files :      1")) << s.screenText();
    EXPECT_TRUE(s.waitForText("SONG     MOD")) << s.screenText();
}

// Ctrl-Z at the key wait below a failed archiver: after fg the wait takes one key as before,
// without echo or Enter.
TEST_F(Suspend, CtrlZAtTheKeyWaitAfterAFailedArchiverAndFgTakesTheNextKey) {
    program.writeProgram("failarc", "exit 3");
    program.writeSettings(settingsText("failarc", ""));
    auto shell = fromShell(program);
    TmuxSession& s = *shell;
    ASSERT_TRUE(s.waitForText("SONG     MOD")) << s.screenText();
    s.sendKeys({"F1", "Enter"});
    ASSERT_TRUE(s.waitForText("Are You Sure?(Y/n)")) << s.screenText();
    s.type("y");
    ASSERT_TRUE(s.waitForText("Press any key to go on.")) << s.screenText();
    s.sendKey("C-z");
    ASSERT_TRUE(s.waitForText("Stopped")) << s.screenText();
    s.type("fg");
    s.sendKey("Enter");
    ASSERT_TRUE(s.waitForText("blurbwright")) << s.screenText();
    s.type("x");
    ASSERT_TRUE(s.waitFor([&](const PaneRows&) { return programShown(s); })) << s.screenText();
    EXPECT_TRUE(s.waitForText("SONG     MOD")) << s.screenText();
}

} // namespace
} // namespace bw::test

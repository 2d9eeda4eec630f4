/*
 * Starts the built program in a tmux pane with a directory as its argument, one that exists and
 * one that does not. Both tests launch it from the modules directory, so the relative name
 * resolves there, and both are skipped without tmux. The first follows a session from list to
 * quit; the second checks the exit status and what is left on the screen.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "driver/program_run.h"
#include "formats/module_fixtures.h"
#include "support/tmux_session.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

using test::contains;

TEST(StartDirectory, TheProgramStartsInTheDirectoryGivenAsIfStartedThere) {
    if (!test::tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    test::ProgramRun program;
    program.writeDefaultSettings();
    fs::create_directories(program.modules.path() / "mods");
    test::Bytes module = test::modFixture().bytes;
    // A MOD title takes 20 bytes: 17 characters and 3 spaces replace the fixture's whole title.
    module.put(0, std::string("Started Elsewhere") + std::string(3, ' '));
    std::ofstream(program.modules.path() / "mods/away.mod", std::ios::binary) << module.str();

    test::TmuxOptions options;
    options.directory = program.modules.path();
    options.env.emplace_back("XDG_CONFIG_HOME", (program.programDir() / "xdg").string());
    options.shellAfter = true;
    test::TmuxSession s({(program.programDir() / "blurbwright").string(), "mods"}, options);
    ASSERT_TRUE(s.waitForText("Started Elsewhere")) << s.screenText();
    EXPECT_TRUE(contains(s.screenText(), "AWAY"));
    // rows() counts from 0, so at(1) is the screen's second row, while row(1) below is the first.
    EXPECT_TRUE(contains(s.rows().at(1), fs::canonical(program.modules.path() / "mods").string()))
        << s.screenText();
    s.sendKey("Escape");
    ASSERT_TRUE(s.waitForText("Are You Sure?")) << s.screenText();
    s.type("y");
    EXPECT_EQ(s.exitCode(), 0);
}

TEST(StartDirectory, ADirectoryThatCannotBeEnteredEndsTheProgramBeforeTheTerminalIsTaken) {
    if (!test::tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    test::ProgramRun program;
    program.writeDefaultSettings();
    test::TmuxOptions options;
    options.directory = program.modules.path();
    options.shellAfter = true;
    test::TmuxSession s({(program.programDir() / "blurbwright").string(), "no-such-dir"}, options);
    EXPECT_EQ(s.exitCode(), 2);
    // Waiting for the shell's line with the status means the message is already on screen when row
    // 1 is read.
    ASSERT_TRUE(s.waitForText("done-2")) << s.screenText();
    // The shell's own screen, with the message on its first row: no full screen came and went.
    EXPECT_EQ(s.row(1), "blurbwright: no-such-dir: No such file or directory") << s.screenText();
}

} // namespace
} // namespace bw

#include <gtest/gtest.h>

#include "driver/program_run.h"
#include "formats/module_fixtures.h"
#include "support/tmux_session.h"

namespace bw {
namespace {

TEST(ListOnTerminal, AHostileNameCannotActOnTheTerminal) {
    if (!test::tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    test::ProgramRun program;
    program.writeSettings("zip\n\n-q\n\n*.MOD\n\n\n");
    // Clears the screen and sets the window title when written as it stands.
    program.modules.write("\x1b[2J\x1b]2;owned\x07.mod", test::modFixture().bytes.str());
    test::TmuxOptions options;
    options.directory = program.modules.path();
    options.env.emplace_back("XDG_CONFIG_HOME", (program.programDir() / "xdg").string());
    options.shellAfter = true;
    test::TmuxSession s({(program.programDir() / "blurbwright").string(), "--list"}, options);
    ASSERT_TRUE(s.waitForText("done-0")) << s.screenText();
    // The pane shows the tab as blanks.
    EXPECT_TRUE(s.row(1).starts_with("\\x1B[2J\\x1B]2;owned\\x07.mod     MOD")) << s.screenText();
}

} // namespace
} // namespace bw

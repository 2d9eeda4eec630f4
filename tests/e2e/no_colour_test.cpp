#include <gtest/gtest.h>

#include <optional>

#include "e2e/program_in_terminal.h"

namespace bw::test {
namespace {

// Whether the first pane row that reads `text` shows any of its characters in colour; nullopt
// when no row reads it.
std::optional<bool> rowColoured(TmuxSession& s, const std::string& text) {
    PaneRows rows = s.rows();
    auto cells = s.cells();
    for (std::size_t r = 0; r < rows.size() && r < cells.size(); ++r) {
        if (!contains(rows[r], text)) continue;
        for (const PaneCell& cell : cells[r])
            if (cell.glyph != " " && (cell.fg != -1 || cell.bold)) return true;
        return false;
    }
    return std::nullopt;
}

// NO_COLOR set to anything takes the colour from what the program prints on the shell's
// screen: the batch's lines among the archiver's output and the exit lines. The full screen
// keeps the PC's colours.
TEST(NoColour, TheShellScreensLinesArePlainTheFullScreenStaysInColour) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    const struct {
        std::string what;
        std::vector<std::pair<std::string, std::string>> env;
        bool coloured;
    } cases[] = {
        {"NO_COLOR unset", {}, true},
        {"NO_COLOR empty", {{"NO_COLOR", ""}}, true},
        {"NO_COLOR=1", {{"NO_COLOR", "1"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramInTerminal program;
        program.writeProgram("failing-archiver", "echo packing \"$@\"\nexit 3");
        program.writeSettings(settingsText("failing-archiver", ""));
        program.writeModule("keep.mod", modModule("Keep Me", {"a"}));
        TmuxOptions options;
        options.env = c.env;
        options.env.emplace_back("PATH", program.programDir().string() + ":/usr/bin:/bin");
        options.shellAfter = true;
        auto& s = program.start(options);
        ASSERT_TRUE(rowHas(s, 12, "KEEP")) << s.screenText();
        EXPECT_EQ(rowColoured(s, "KEEP"), true) << "the browser's own colours";

        s.sendKey("F1");
        s.sendKey("Enter");
        ASSERT_TRUE(s.waitForText("Are You Sure?(Y/n)")) << s.screenText();
        s.type("y");
        ASSERT_TRUE(s.waitForText("Press any key to go on.")) << s.screenText();
        EXPECT_EQ(rowColoured(s, "failed with exit code 3"), c.coloured) << s.screenText();
        EXPECT_EQ(rowColoured(s, "Press any key to go on."), c.coloured);
        EXPECT_EQ(rowColoured(s, "packing keep"), false) << "the archiver's own output";
        s.sendKey("Space");
        ASSERT_TRUE(rowHas(s, 12, "KEEP")) << s.screenText();

        s.sendKey("Escape");
        ASSERT_TRUE(s.waitForText("Are You Sure?(Y/n)")) << s.screenText();
        s.type("y");
        ASSERT_TRUE(s.waitForText("done-0")) << s.screenText();
        EXPECT_EQ(rowColoured(s, "Thank you for using Blurbwright"), c.coloured) << s.screenText();
        EXPECT_EQ(rowColoured(s, "Version 1.1b"), c.coloured);
    }
}

} // namespace
} // namespace bw::test

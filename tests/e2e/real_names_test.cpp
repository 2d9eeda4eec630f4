#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "e2e/program_in_terminal.h"

namespace bw::test {
namespace {

namespace fs = std::filesystem;

// Names that the list could not tell apart before, in a directory whose own name is UTF-8.
TEST(RealNames, ListedApartWithTheRealNameOfTheCurrentFileOnTheBottomBar) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    ProgramInTerminal program;
    program.writeSettings(settingsText());
    const fs::path dir = program.modules() / "M\xC3\xBCsik";
    fs::create_directory(dir);
    for (const char* name : {"my favourite song (final mix).mod", "my favourite song (demo).mod",
                             "\xC3\x86nima d\xC3\xA9j\xC3\xA0 vu.s3m"})
        std::ofstream(dir / name, std::ios::binary) << modModule("Same title", {"s"});

    TmuxOptions options;
    options.directory = dir;
    options.env.emplace_back("XDG_CONFIG_HOME", (program.programDir() / "xdg").string());
    TmuxSession s({(program.programDir() / "blurbwright").string()}, options);

    const std::string hint = " Press Alt-H for help ";
    ASSERT_TRUE(s.waitForRow(25, hint + "my favourite song (demo).mod")) << s.screenText();
    EXPECT_TRUE(s.row(2).ends_with("/Müsik")) << s.row(2);
    EXPECT_TRUE(s.row(12).starts_with("    MY_FAV~1 MOD")) << s.screenText();
    EXPECT_TRUE(s.row(13).starts_with("    MY_FAV~2 MOD")) << s.screenText();
    EXPECT_TRUE(s.row(14).starts_with("    ÆNIMA_~1 S3M")) << s.screenText();
    // The name in the bar's colours, from its first character to its last (column 2 is the
    // hint's "P": a blank's foreground is never sent).
    auto cells = s.cells();
    ASSERT_GE(cells.size(), 25u);
    ASSERT_GE(cells[24].size(), 50u);
    for (int column : {23, 50}) {
        EXPECT_EQ(cells[24][column - 1].bg, cells[24][1].bg) << column;
        EXPECT_EQ(cells[24][column - 1].fg, cells[24][1].fg) << column;
    }

    s.sendKey("Down");
    EXPECT_TRUE(s.waitForRow(25, hint + "my favourite song (final mix).mod")) << s.screenText();
    s.sendKey("Down");
    EXPECT_TRUE(s.waitForRow(25, hint + "Ænima déjà vu.s3m")) << s.screenText();
    // In edit mode it follows the file keys.
    s.sendKeys({"Tab", "F1"});
    EXPECT_TRUE(s.waitForRow(25, hint + "my favourite song (final mix).mod")) << s.screenText();
    s.sendKeys({"Tab", "Escape"});
    ASSERT_TRUE(s.waitForText("Are You Sure?(Y/n)")) << s.screenText();
    s.type("y");
    EXPECT_EQ(s.exitCode(), 0);
}

} // namespace
} // namespace bw::test

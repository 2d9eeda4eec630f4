#include <gtest/gtest.h>

#include "e2e/program_in_terminal.h"
#include "formats/module_fixtures.h"

namespace bw::test {
namespace {

// A format libopenmpt reads, from the list to the archive: its own colour in the list, its
// title, channels and names in the panels, its kind on the FILE_ID.DIZ line.
TEST(LibopenmptKinds, APolyTrackerModuleIsShownAndDescribedAsAnyKind) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    if (commandOutput({"zip", "-v"}).empty()) GTEST_SKIP() << "zip is not installed";
    ProgramInTerminal program;
    program.writeSettings(settingsText("zip", "-q", "*.MOD,*.OKT,*.PTM,*.TXT"));
    program.writeModule("song.mod", modModule("Night Drive", {"kick drum"}));
    program.writeModule("groove.okt", oktModule({"bass drum"}).str());
    program.writeModule("lagoon.ptm", ptmModule("Lagoon Breeze", 5, {"pad", "lead"}).str());
    program.writeModule("notes.txt", "no module");
    auto& s = program.start();
    ASSERT_TRUE(rowHas(s, 14, "    LAGOON   PTM")) << s.screenText();
    EXPECT_TRUE(rowHas(s, 13, "    GROOVE   OKT"));
    EXPECT_TRUE(rowHas(s, 15, "    NOTES    TXT"));
    auto cells = s.cells();
    auto nameColour = [&](int row) { return cells.at(row - 1).at(4).fg; };
    EXPECT_EQ(nameColour(13), nameColour(14)); // one colour for all of them
    EXPECT_NE(nameColour(13), nameColour(12)); // not MOD's
    EXPECT_NE(nameColour(13), nameColour(15)); // nor that of a file of no kind

    s.sendKeys({"Down", "Down"});
    ASSERT_TRUE(rowHas(s, 21, "Title    : Lagoon Breeze")) << s.screenText();
    EXPECT_TRUE(rowHas(s, 22, "Channels :   5"));
    EXPECT_TRUE(rowHas(s, 5, "  1:pad"));
    EXPECT_TRUE(rowHas(s, 6, "  2:lead"));

    s.sendKeys({"F1", "Enter"});
    ASSERT_TRUE(rowHas(s, 12, "Are You Sure?(Y/n)")) << s.screenText();
    s.type("Y");
    const auto zip = program.modules() / "lagoon.zip";
    ASSERT_TRUE(s.waitFor([&](const PaneRows&) { return std::filesystem::exists(zip); }));
    ASSERT_TRUE(s.waitFor([&](const PaneRows&) { return !program.moduleExists("FILE_ID.DIZ"); }));
    EXPECT_TRUE(commandOutput({"unzip", "-p", zip.string(), "FILE_ID.DIZ"})
                    .starts_with("PTM<05>: \"Lagoon Breeze                   \"\r\n"));
}

} // namespace
} // namespace bw::test

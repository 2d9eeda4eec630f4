#include <gtest/gtest.h>

#include "e2e/program_in_terminal.h"

namespace bw::test {
namespace {

// A collection of three folders: the word is in a title two folders below the top and in a
// sample name of a folder after it, and nowhere else.
TEST(FindInTerminal, ATitleWordTwoFoldersBelowThenTheNextThenATextFoundNowhere) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    ProgramInTerminal program;
    program.writeSettings(settingsText());
    program.writeModule("top.mod", modModule("Top", {"kick"}));
    program.writeModule("pop/hit.mod", modModule("Pop Hit", {"snare"}));
    program.writeModule("rock/riff.mod", modModule("Riff", {"guitar"}));
    program.writeModule("rock/old school/oldie.mod", modModule("Velvet Morning", {"organ"}));
    program.writeModule("zed/dawn.mod", modModule("Dawn", {"a velvet pad"}));
    auto& s = program.start();
    ASSERT_TRUE(rowHas(s, 12, "TOP      MOD")) << s.screenText();

    // The prompt on the bottom bar, the text typed in capitals.
    s.sendKeys({"M-f"});
    ASSERT_TRUE(rowHas(s, 25, "Find:")) << s.screenText();
    s.type("VELVET");
    ASSERT_TRUE(rowHas(s, 25, "Find: VELVET")) << s.screenText();
    s.sendKeys({"Enter"});
    ASSERT_TRUE(rowHas(s, 2, (program.modules() / "rock" / "old school").string()))
        << s.screenText();
    ASSERT_TRUE(rowHas(s, 12, "OLDIE    MOD")) << s.screenText();
    EXPECT_TRUE(rowHas(s, 21, "Title    : Velvet Morning")) << s.screenText();
    EXPECT_TRUE(rowHas(s, 25, "oldie.mod")) << s.screenText();

    // Alt-N: the next, in a sample name of a folder after it; then round to the first again.
    s.sendKeys({"M-n"});
    ASSERT_TRUE(rowHas(s, 2, (program.modules() / "zed").string())) << s.screenText();
    ASSERT_TRUE(rowHas(s, 12, "DAWN     MOD")) << s.screenText();
    EXPECT_TRUE(rowHas(s, 5, "a velvet pad")) << s.screenText();
    s.sendKeys({"M-n"});
    ASSERT_TRUE(rowHas(s, 2, (program.modules() / "rock" / "old school").string()))
        << s.screenText();
    ASSERT_TRUE(rowHas(s, 12, "OLDIE    MOD")) << s.screenText();

    // A text found nowhere says so and leaves the cursor where it was.
    s.sendKeys({"M-f"});
    ASSERT_TRUE(rowHas(s, 25, "Find: VELVET")) << s.screenText(); // the last text, to retype
    s.type("no such tune");
    s.sendKeys({"Enter"});
    ASSERT_TRUE(rowHas(s, 25, "Not found: no such tune")) << s.screenText();
    EXPECT_TRUE(contains(s.row(2), (program.modules() / "rock" / "old school").string()))
        << s.screenText();
    EXPECT_TRUE(contains(s.row(12), "OLDIE    MOD")) << s.screenText();
    // The next key clears the message; Esc leaves a prompt unasked.
    s.sendKeys({"M-f"});
    s.type("riff");
    s.sendKeys({"Escape"});
    ASSERT_TRUE(rowHas(s, 25, "oldie.mod")) << s.screenText();
    EXPECT_TRUE(contains(s.row(12), "OLDIE    MOD")) << s.screenText();
}

} // namespace
} // namespace bw::test

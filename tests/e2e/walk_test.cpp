#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "e2e/pcm_fifo.h"
#include "e2e/program_in_terminal.h"
#include "support/archive_builder.h"
#include "support/playable_module.h"

namespace bw::test {
namespace {

namespace fs = std::filesystem;

// A tree of a collection: a module on top beside a folder of rock, which holds a module and
// a folder of old school with one more.
void writeTree(ProgramInTerminal& program) {
    program.writeSettings(settingsText());
    program.writeModule("top.mod", modModule("Top", {"kick"}));
    program.writeModule("rock/riff.mod", modModule("Riff", {"guitar"}));
    program.writeModule("rock/old school/oldie.mod", modModule("Oldie", {"a"}));
}

// The list as a collector walks it: folders above the files, entered and left again, with the
// cursor back on the folder left, the description typed below and the marks still there.
TEST(WalkInTerminal, DownTwoLevelsAndBackKeepsTheCursorTheDescriptionAndTheMarks) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    ProgramInTerminal program;
    writeTree(program);
    auto& s = program.start();
    // The cursor starts on the first file; the folder stands on the row above it.
    ASSERT_TRUE(rowHas(s, 12, "TOP      MOD")) << s.screenText();
    EXPECT_TRUE(contains(s.row(11), "ROCK               <DIR>")) << s.screenText();
    EXPECT_TRUE(contains(s.row(3), "Files :      1")) << s.screenText();

    s.sendKeys({"Up"});
    ASSERT_TRUE(rowHas(s, 25, "rock")) << s.screenText();
    // A folder row leaves the details and the song text blank.
    EXPECT_EQ(s.row(21), "Title    :" + std::string(43, ' ') + "Format   :") << s.screenText();
    EXPECT_EQ(s.row(5), std::string(42, ' ') + "║") << s.screenText();
    s.sendKeys({"Enter"});
    ASSERT_TRUE(rowHas(s, 2, (program.modules() / "rock").string())) << s.screenText();
    ASSERT_TRUE(rowHas(s, 12, "RIFF     MOD")) << s.screenText();
    EXPECT_TRUE(contains(s.row(11), "OLD_SC~1           <DIR>")) << s.screenText();

    // A description and a mark on the file below.
    s.sendKeys({"Tab"});
    s.type("Rock Author");
    s.sendKeys({"Tab", "F1"});
    ASSERT_TRUE(rowHas(s, 12, "☺   RIFF")) << s.screenText();

    s.sendKeys({"Up", "Enter"});
    ASSERT_TRUE(rowHas(s, 2, (program.modules() / "rock" / "old school").string()))
        << s.screenText();
    ASSERT_TRUE(rowHas(s, 12, "OLDIE    MOD")) << s.screenText();

    s.sendKeys({"BSpace"});
    ASSERT_TRUE(rowHas(s, 12, "OLD_SC~1")) << s.screenText();
    EXPECT_TRUE(contains(s.row(13), "☺   RIFF")) << s.screenText();
    s.sendKeys({"BSpace"});
    ASSERT_TRUE(rowHas(s, 12, "ROCK")) << s.screenText();
    EXPECT_EQ(s.row(2).substr(0, 8), "PATH  : ");

    // The quit question says where the marks are, and N keeps the browser.
    s.sendKeys({"Escape"});
    ASSERT_TRUE(rowHas(s, 25, "Marks in 1 other folder")) << s.screenText();
    EXPECT_TRUE(contains(s.row(12), "Are You Sure?(Y/n)")) << s.screenText();
    s.sendKeys({"n"});

    s.sendKeys({"Enter"});
    ASSERT_TRUE(rowHas(s, 12, "☺   RIFF")) << s.screenText();
    EXPECT_TRUE(rowHas(s, 22, "Author   : Rock Author")) << s.screenText();
}

// Above the start directory too; a link to a directory is entered by its own path and left for
// the folder that holds it.
TEST(WalkInTerminal, ALinkIsEnteredByItsPathAndTheWalkGoesAboveTheStart) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    ProgramInTerminal program;
    writeTree(program);
    fs::create_directory_symlink(program.modules() / "rock" / "old school",
                                 program.modules() / "classics");
    auto& s = program.start();
    ASSERT_TRUE(rowHas(s, 11, "ROCK")) << s.screenText();
    EXPECT_TRUE(contains(s.row(10), "CLASSICS           <DIR>")) << s.screenText();
    s.sendKeys({"Up", "Up", "Enter"});
    ASSERT_TRUE(rowHas(s, 2, (program.modules() / "classics").string())) << s.screenText();
    ASSERT_TRUE(rowHas(s, 12, "OLDIE    MOD")) << s.screenText();
    s.sendKeys({"BSpace"});
    ASSERT_TRUE(rowHas(s, 12, "CLASSICS")) << s.screenText();
    s.sendKeys({"BSpace"});
    const std::string name = program.modules().filename().string();
    ASSERT_TRUE(rowHas(s, 2, program.modules().parent_path().string())) << s.screenText();
    // A key that does nothing on a folder row clears the message of the folder's last key.
    s.sendKeys({"F1"});
    EXPECT_TRUE(rowHas(s, 25, name)) << s.screenText();
}

// A batch in a subfolder packs there; a folder removed while shown gives way to its parent.
TEST(WalkInTerminal, ABatchInAFolderPacksThereAndARemovedFolderGoesBackUp) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    ProgramInTerminal program;
    writeTree(program);
    auto& s = program.start();
    ASSERT_TRUE(rowHas(s, 11, "ROCK")) << s.screenText();
    s.sendKeys({"Up", "Enter"});
    ASSERT_TRUE(rowHas(s, 12, "RIFF     MOD")) << s.screenText();
    s.sendKeys({"F1", "Enter", "y"});
    ASSERT_TRUE(s.waitFor([&](const PaneRows&) {
        return fs::exists(program.modules() / "rock" / "riff.zip");
    })) << s.screenText();
    EXPECT_FALSE(fs::exists(program.modules() / "riff.zip"));
    EXPECT_FALSE(fs::exists(program.modules() / "FILE_ID.DIZ"));
    ASSERT_TRUE(rowHas(s, 2, (program.modules() / "rock").string())) << s.screenText();

    fs::remove_all(program.modules() / "rock");
    s.sendKeys({"Down"});
    ASSERT_TRUE(rowHas(s, 12, "TOP      MOD")) << s.screenText();
    EXPECT_FALSE(contains(s.screenText(), "ROCK")) << s.screenText();
}

// A batch that leaves a folder below the start with nothing in it goes up to its parent; one
// of folders alone says that it lists no file.
TEST(WalkInTerminal, ABatchThatEmptiesAFolderGoesUpAndAFolderOfFoldersSaysSo) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    ProgramInTerminal program;
    program.writeSettings(settingsText());
    program.writeModule("solo/last.mod", modModule("Last", {"x"}));
    fs::create_directories(program.modules() / "sets" / "one");
    auto& s = program.start();
    ASSERT_TRUE(rowHas(s, 12, "SETS")) << s.screenText();
    EXPECT_TRUE(rowHas(s, 25, "No file(s) found.")) << s.screenText();
    s.sendKeys({"Down"});
    ASSERT_TRUE(rowHas(s, 25, "solo")) << s.screenText();
    s.sendKeys({"Enter"});
    ASSERT_TRUE(rowHas(s, 12, "LAST     MOD")) << s.screenText();
    s.sendKeys({"F2", "Enter", "y"});
    ASSERT_TRUE(rowHas(s, 12, "SOLO")) << s.screenText();
    EXPECT_FALSE(contains(s.row(2), "solo")) << s.screenText();
    EXPECT_TRUE(fs::exists(program.modules() / "solo" / "last.zip"));
    EXPECT_FALSE(fs::exists(program.modules() / "solo" / "last.mod"));
}

// A folder of 5,000 modules opens as one of ten: End at once, the totals counted in full.
TEST(WalkInTerminal, AFolderOf5000FilesShowsItsTotalsAndItsEnd) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    ProgramInTerminal program;
    program.writeSettings(settingsText());
    const std::string song = modModule("Many", {"x"});
    for (int i = 1; i <= 5000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "m%05d.mod", i);
        program.writeModule(name, song);
    }
    auto& s = program.start();
    ASSERT_TRUE(rowHas(s, 12, "M00001   MOD")) << s.screenText();
    EXPECT_TRUE(contains(s.row(3), "Files :  5,000  Total :    5,420,000  bytes"))
        << s.screenText();
    s.sendKeys({"End"});
    ASSERT_TRUE(rowHas(s, 12, "M05000   MOD")) << s.screenText();
    EXPECT_TRUE(rowHas(s, 21, "Title    : Many")) << s.screenText();
    s.sendKeys({"PPage"});
    ASSERT_TRUE(rowHas(s, 12, "M04990   MOD")) << s.screenText();
}

// A pack of three modules: listed as its archive, its members in its song text; entered read
// only, each member with its own names, played from the archive; left with the cursor on it.
TEST(WalkInTerminal, APackOfThreeModulesIsEnteredReadOnlyAndPlayed) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    ProgramInTerminal program;
    program.writeSettings(settingsText("zip", "-q", "*.MOD,*.ZIP"));
    program.writeModule("alone.mod", modModule("Alone", {"x"}));
    program.writeModule("three.zip",
                        archiveBytes({{"one.mod", playableMod("First of three", 428, 0)},
                                      {"songs/two.mod", playableMod("Second of three", 320, 1)},
                                      {"three.mod", playableMod("Third of three", 214, 0)}}));
    const fs::path home = program.programDir() / "home";
    fs::create_directories(home);
    PcmFifo device(program.programDir() / "pcm");
    std::ofstream(home / ".asoundrc") << device.asoundrc();
    TmuxOptions options;
    options.env.emplace_back("HOME", home.string());
    auto& s = program.start(options);
    ASSERT_TRUE(rowHas(s, 12, "ALONE    MOD")) << s.screenText();
    s.sendKeys({"Down"});
    ASSERT_TRUE(rowHas(s, 12, "THREE    ZIP")) << s.screenText();
    EXPECT_TRUE(rowHas(s, 6, "2:songs/two.mod")) << s.screenText();
    EXPECT_TRUE(rowHas(s, 21, "Format   : ZIP")) << s.screenText();

    s.sendKeys({"Enter"});
    ASSERT_TRUE(rowHas(s, 2, (program.modules() / "three.zip").string())) << s.screenText();
    // In the list's order, as a directory's files.
    ASSERT_TRUE(rowHas(s, 12, "ONE      MOD")) << s.screenText();
    EXPECT_TRUE(contains(s.row(13), "THREE    MOD       2,140")) << s.screenText();
    EXPECT_TRUE(contains(s.row(3), "Files :      3")) << s.screenText();
    EXPECT_TRUE(rowHas(s, 21, "Title    : First of three")) << s.screenText();
    EXPECT_TRUE(rowHas(s, 25, "three.zip: one.mod")) << s.screenText();
    EXPECT_TRUE(rowHas(s, 5, "1:tone")) << s.screenText();
    s.sendKeys({"Down", "Down"});
    ASSERT_TRUE(rowHas(s, 21, "Title    : Second of three")) << s.screenText();

    for (const char* k : {"F1", "Tab", "Enter"}) {
        s.sendKeys({k});
        EXPECT_TRUE(rowHas(s, 25, "THREE.ZIP is read only")) << k << "\n" << s.screenText();
        s.sendKeys({"Up", "Down"});
        EXPECT_TRUE(rowHas(s, 25, "three.zip: songs/two.mod")) << s.screenText();
    }
    EXPECT_FALSE(contains(s.row(13), "\u263A")) << s.screenText();

    s.sendKeys({"M-p"});
    EXPECT_TRUE(device.waitFor([&] { return device.size() >= 48000; })) << s.screenText();
    EXPECT_TRUE(statusHas(s, "Playing 0:0")) << s.screenText();
    s.sendKeys({"M-p", "BSpace"});
    ASSERT_TRUE(rowHas(s, 12, "THREE    ZIP")) << s.screenText();
    EXPECT_FALSE(contains(s.row(2), "three.zip")) << s.screenText();
}

} // namespace
} // namespace bw::test

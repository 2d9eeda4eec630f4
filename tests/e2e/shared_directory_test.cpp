#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "e2e/program_in_terminal.h"

namespace bw::test {
namespace {

// Another session's batch holds the directory, as a second Blurbwright does: the notice stands
// on the screen, Esc goes back to the browser with the mark, and once the other is done the
// batch runs. An archive that is there by then is not written into, and the message says
// which key it waits for.
TEST(SharedDirectory, WaitsForAnotherBatchThenNeverWritesIntoAnExistingArchive) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    if (commandOutput({"zip", "-v"}).empty()) GTEST_SKIP() << "zip is not installed";
    ProgramInTerminal program;
    program.writeSettings(settingsText());
    program.writeModule("song.mod", modModule("Night Drive", {"kick"}));
    program.writeModule("FILE_ID.DIZ", "mine\r\n");
    int other = open(program.modules().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);

    auto& s = program.start();
    ASSERT_TRUE(rowHas(s, 12, "SONG     MOD")) << s.screenText();
    s.sendKeys({"F1", "Enter"});
    ASSERT_TRUE(rowHas(s, 12, "Are You Sure?(Y/n)")) << s.screenText();
    s.type("y");
    ASSERT_TRUE(rowHas(s, 12, " Waiting for another Blurbwright in this directory... "))
        << s.screenText();
    s.sendKey("Escape");
    ASSERT_TRUE(rowHas(s, 12, "\u263a   SONG     MOD")) << s.screenText();
    EXPECT_FALSE(program.moduleExists("song.zip"));

    s.sendKey("Enter");
    ASSERT_TRUE(rowHas(s, 12, "Are You Sure?(Y/n)")) << s.screenText();
    s.type("y");
    ASSERT_TRUE(rowHas(s, 12, "Waiting for another Blurbwright")) << s.screenText();
    close(other);
    ASSERT_TRUE(rowHas(s, 12, "    SONG     MOD")) << s.screenText();
    EXPECT_TRUE(program.moduleExists("song.zip"));
    EXPECT_EQ(program.readModule("FILE_ID.DIZ"), "mine\r\n");
    EXPECT_FALSE(program.moduleExists("FILE_ID.DIZ.~1~"));
    const std::string zip = (program.modules() / "song.zip").string();
    EXPECT_EQ(commandOutput({"unzip", "-p", zip, "FILE_ID.DIZ"}).substr(0, 21),
              "MOD<04>: \"Night Drive");

    const std::string packed = program.readModule("song.zip");
    s.sendKeys({"F1", "Enter"});
    ASSERT_TRUE(rowHas(s, 12, "Are You Sure?(Y/n)")) << s.screenText();
    s.type("y");
    ASSERT_TRUE(s.waitFor([](const PaneRows& rows) {
        for (std::size_t i = 0; i + 1 < rows.size(); ++i)
            if (contains(rows[i], "song.zip already exists; song.mod not packed") &&
                contains(rows[i + 1], "Press any key to go on."))
                return true;
        return false;
    })) << s.screenText();
    s.sendKey("x");
    ASSERT_TRUE(rowHas(s, 12, "    SONG     MOD")) << s.screenText();
    EXPECT_EQ(program.readModule("song.zip"), packed);
    EXPECT_TRUE(program.moduleExists("song.mod"));
}

} // namespace
} // namespace bw::test

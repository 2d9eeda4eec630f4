#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "e2e/program_in_terminal.h"

namespace bw::test {
namespace {

namespace fs = std::filesystem;

// What the kept files of the state directory hold, all together; a temporary file that a save
// has not yet renamed into place does not count.
std::string keptText(const fs::path& programDir) {
    std::string all;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(programDir / "state" / "blurbwright", ec)) {
        if (e.path().extension() != ".txt") continue;
        std::ifstream in(e.path(), std::ios::binary);
        all += std::string(std::istreambuf_iterator<char>(in), {});
    }
    return all;
}

// Type an author, move to the next field, and the program is ended from outside without a
// chance to save anything: the author is there when Blurbwright starts again.
TEST(KeptInTerminal, AnAuthorTypedBeforeAStopIsBackAtTheNextStart) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    for (int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE("signal " + std::to_string(signal));
        ProgramInTerminal program;
        program.writeSettings(settingsText());
        program.writeModule("one.mod", modModule("One", {"kick"}));
        program.writeModule("two.mod", modModule("Two", {"snare"}));
        auto& s = program.start();
        ASSERT_TRUE(s.waitFor([](const PaneRows& rows) {
            return contains(rows.at(21), "Author   :");
        })) << s.screenText();
        s.sendKeys({"Down", "Tab"});
        s.type("Kill Author");
        s.sendKey("Enter");
        s.type("half a sty");
        // The store is done once the author is on disk; then the stop comes.
        ASSERT_TRUE(s.waitFor([&](const PaneRows&) {
            return contains(keptText(program.programDir()), "Kill Author");
        })) << s.screenText();
        s.signal(signal);
        ASSERT_TRUE(s.exitCode().has_value()) << s.screenText();

        auto& again = program.start();
        ASSERT_TRUE(again.waitFor([](const PaneRows& rows) {
            return contains(rows.at(21), "Author   :");
        })) << again.screenText();
        again.sendKey("Down");
        EXPECT_TRUE(again.waitFor([](const PaneRows& rows) {
            return contains(rows.at(21), "Author   : Kill Author");
        })) << again.screenText();
        // What was typed into a field never left is not stored.
        EXPECT_FALSE(contains(again.row(23), "half")) << again.screenText();
    }
}

} // namespace
} // namespace bw::test

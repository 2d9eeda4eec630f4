#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

#include "driver/command_run.h"
#include "support/harness.h"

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

// Listing to a terminal, each line is there as soon as it is made: the reading of the next
// file waits until the terminal has shown the line before it.
TEST(ListOnTerminal, EachLineIsWrittenAsItIsMade) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    std::FILE* terminal = fdopen(slave, "w");
    // The first line on the terminal, waited for at most two seconds.
    auto shown = [master](const std::string& part) {
        std::string seen;
        for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
             std::chrono::steady_clock::now() < end && seen.find(part) == std::string::npos;) {
            pollfd p{master, POLLIN, 0};
            char buf[256];
            if (poll(&p, 1, 20) == 1) {
                ssize_t n = read(master, buf, sizeof buf);
                if (n > 0) seen.append(buf, static_cast<std::size_t>(n));
            }
        }
        return seen.find(part) != std::string::npos;
    };
    class WatchedOs : public test::TestOs {
      public:
        std::unique_ptr<ModuleFile> openModule(const std::string& name) override {
            if (name == "b.mod") firstShown = shown("a.mod");
            return Os::openModule(name);
        }
        std::function<bool(const std::string&)> shown;
        bool firstShown = false;
    };
    test::Harness h;
    WatchedOs os;
    os.exePath = h.os.exePath;
    os.env = h.os.env;
    os.shown = shown;
    h.writeSettings("zip\n\n-q\n\n*.MOD\n\n\n");
    for (const char* name : {"a.mod", "b.mod"})
        h.modules.write(name, test::modFixture().bytes.str());
    char arg0[] = "blurbwright", arg1[] = "--list";
    char* argv[] = {arg0, arg1, nullptr};
    EXPECT_EQ(runWithoutTerminal(parseCommandLine(2, argv), os, terminal, stderr), 0);
    EXPECT_TRUE(os.firstShown);
    std::fclose(terminal);
    close(master);
}

} // namespace
} // namespace bw

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

#include "e2e/program_in_terminal.h"
#include "platform/curses/curses_terminal.h"

namespace bw::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool anyRowIs(const PaneRows& rows, const std::string& text) {
    for (const auto& r : rows)
        if (withoutTrailingBlanks(r) == text) return true;
    return false;
}

// The full program in a real terminal, with the programs a test writes on its PATH.
class TerminalFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    }
    TmuxSession& start(bool shellAfter = false) {
        TmuxOptions options;
        options.shellAfter = shellAfter;
        options.env.emplace_back("PATH", program.programDir().string() + ":/usr/bin:/bin");
        return program.start(options);
    }
    bool rowHas(int row, const std::string& text) {
        return test::rowHas(program.session(), row, text);
    }
    // Waits until a file beside the program holds a line, and returns it.
    std::string waitForLine(const std::string& name) {
        std::string line;
        program.session().waitFor([&](const PaneRows&) {
            std::ifstream in(program.programDir() / name);
            return static_cast<bool>(std::getline(in, line)) && !line.empty();
        });
        return line;
    }
    // After the program: the shell in the pane echoes, takes whole lines and is in its usual
    // modes again.
    void expectSaneShell(TmuxSession& s) {
        s.type("echo hel''lo");
        s.sendKey("Enter");
        EXPECT_TRUE(s.waitFor([](const PaneRows& rows) { return anyRowIs(rows, "hello"); }))
            << s.screenText();
        EXPECT_TRUE(s.waitForText("echo hel''lo")) << "typed keys are echoed\n" << s.screenText();
        s.type("stty -a | tr ' ' '\\n' | grep -x -e icanon -e echo -e isig | tr '\\n' ,");
        s.sendKey("Enter");
        EXPECT_TRUE(s.waitForText("isig,icanon,echo,")) << s.screenText();
    }
    void quit() {
        auto& s = program.session();
        s.sendKey("Escape");
        ASSERT_TRUE(rowHas(12, "Are You Sure?(Y/n)")) << s.screenText();
        s.type("y");
        EXPECT_EQ(s.exitCode(), 0);
    }

    ProgramInTerminal program;
};

// One batch in which the archiver crashes, is interrupted (SIGINT to it alone), is ended by a
// signal from elsewhere, and once works: each failure is reported, its module stays, and
// Blurbwright goes on to the next one.
TEST_F(TerminalFaults, AnArchiverThatCrashesOrIsInterruptedKeepsItsModule) {
    const std::string pidFile = (program.programDir() / "archiver.pid").string();
    // a.mod crashes; b.mod and c.mod sleep until a signal ends them; d.mod is packed.
    const std::string sleepUntilEnded = "echo $$ > '" + pidFile + "'; exec sleep 30";
    std::string body = "ulimit -c 0\n";
    body += "case \"$2\" in\n";
    body += "a.mod) kill -SEGV $$ ;;\n";
    body += "b.mod|c.mod) " + sleepUntilEnded + " ;;\n";
    body += "esac\n";
    // An archive of exactly the name given, as an archiver of no known extension makes it.
    body += "zip -q \"$1.zip\" \"$2\" FILE_ID.DIZ && mv \"$1.zip\" \"$1\"\n";
    program.writeProgram("fakearc", body);
    program.writeSettings(settingsText("fakearc", ""));
    const std::string song = modModule("Song", {"kick"});
    for (const char* name : {"a.mod", "b.mod", "c.mod", "d.mod", "keep.mod"})
        program.writeModule(name, song);
    auto& s = start();
    ASSERT_TRUE(rowHas(12, "A        MOD")) << s.screenText();
    s.sendKeys({"F2", "Down", "F2", "Down", "F2", "Down", "F2", "Enter"});
    ASSERT_TRUE(rowHas(12, "Are You Sure?(Y/n)")) << s.screenText();
    s.type("y");

    ASSERT_TRUE(s.waitForText("fakearc was ended by signal 11")) << s.screenText();
    s.sendKey("Space");

    const auto sleeping = 3s;
    std::string interrupted = waitForLine("archiver.pid");
    ASSERT_FALSE(interrupted.empty());
    fs::remove(pidFile);
    kill(static_cast<pid_t>(std::stol(interrupted)), SIGINT);
    ASSERT_TRUE(s.waitForText("fakearc was ended by signal 2", sleeping)) << s.screenText();
    s.sendKey("Space");

    std::string pid = waitForLine("archiver.pid");
    ASSERT_FALSE(pid.empty());
    kill(static_cast<pid_t>(std::stol(pid)), SIGTERM);
    ASSERT_TRUE(s.waitForText("fakearc was ended by signal 15", sleeping)) << s.screenText();
    s.sendKey("Space");

    // The browser again, with the three failed modules and the one never marked.
    ASSERT_TRUE(rowHas(3, "Files :      4")) << s.screenText();
    EXPECT_TRUE(rowHas(12, "    A        MOD"));
    for (const char* name : {"a.mod", "b.mod", "c.mod", "keep.mod"}) {
        EXPECT_TRUE(program.moduleExists(name)) << name;
        EXPECT_EQ(program.readModule(name), song) << name;
    }
    EXPECT_FALSE(program.moduleExists("d.mod"));
    EXPECT_TRUE(program.moduleExists("d"));
    EXPECT_FALSE(program.moduleExists("FILE_ID.DIZ"));
    EXPECT_FALSE(program.moduleExists("core"));
    quit();
}

// The program ends by a signal in the middle of a batch: a hangup that reaches the archiver
// and Blurbwright together while the archiver runs, or SIGTERM while a failure waits for its
// key. The terminal is given back and the module is still there.
TEST_F(TerminalFaults, ASignalInTheMiddleOfABatchEndsTheProgramAndKeepsTheModule) {
    const struct {
        const char* what;
        int signal;
        bool whileRunning;
        int code;
    } cases[] = {{"hangup while the archiver runs", SIGHUP, true, 129},
                 {"SIGTERM while a failure waits for its key", SIGTERM, false, 143}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramInTerminal fresh;
        const std::string pidFile = (fresh.programDir() / "archiver.pid").string();
        fresh.writeProgram("fakearc", "echo $$ > '" + pidFile + "'\n" +
                                          (c.whileRunning ? "exec sleep 30" : "exit 4"));
        fresh.writeSettings(settingsText("fakearc", ""));
        const std::string song = modModule("Song", {"kick"});
        fresh.writeModule("song.mod", song);
        TmuxOptions options;
        options.shellAfter = true;
        options.env.emplace_back("PATH", fresh.programDir().string() + ":/usr/bin:/bin");
        auto& s = fresh.start(options);
        ASSERT_TRUE(s.waitForText("SONG     MOD")) << s.screenText();
        s.sendKeys({"F2", "Enter"});
        ASSERT_TRUE(s.waitForText("Are You Sure?(Y/n)")) << s.screenText();
        s.type("y");
        std::string pid;
        ASSERT_TRUE(s.waitFor([&](const PaneRows&) {
            std::ifstream in(pidFile);
            return static_cast<bool>(std::getline(in, pid)) && !pid.empty();
        }));
        if (c.whileRunning) {
            kill(static_cast<pid_t>(std::stol(pid)), c.signal);
        } else {
            ASSERT_TRUE(s.waitForText("fakearc failed with exit code 4")) << s.screenText();
        }
        s.signal(c.signal);
        EXPECT_EQ(s.exitCode(), c.code) << s.screenText();
        ASSERT_TRUE(s.waitForText("done-" + std::to_string(c.code))) << s.screenText();
        EXPECT_EQ(fresh.readModule("song.mod"), song);
        EXPECT_FALSE(fresh.moduleExists("song.arc"));
        EXPECT_FALSE(fresh.moduleExists("FILE_ID.DIZ"));
        expectSaneShell(s);
    }
}

// Told to stop while the first of five slow archivers runs: that one is given its time (up to
// 5 s, then SIGTERM), no other starts, no module marked for deletion goes, FILE_ID.DIZ is
// removed, what was typed is kept and the exit code is the signal's.
TEST_F(TerminalFaults, AStopSignalDuringABatchStartsNoFurtherArchiver) {
    const struct {
        const char* what;
        int signal; // 0: Ctrl-C typed in the terminal
        const char* slow;
        int code;
        std::chrono::milliseconds atLeast, atMost;
    } cases[] = {
        {"SIGTERM to Blurbwright", SIGTERM, "sleep 1", 143, 500ms, 4000ms},
        {"Ctrl-C typed", 0, "sleep 1", 130, 0ms, 3000ms},
        {"hangup, an archiver that would go on", SIGHUP, "exec sleep 30", 129, 4500ms, 8000ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramInTerminal fresh;
        const fs::path runs = fresh.programDir() / "runs";
        fresh.writeProgram("fakearc", "echo \"$2\" >> '" + runs.string() + "'\n" + c.slow +
                                          "\nzip -q \"$1.zip\" \"$2\" FILE_ID.DIZ");
        fresh.writeSettings(settingsText("fakearc", ""));
        const std::string song = modModule("Song", {"kick"});
        const std::vector<std::string> names = {"a.mod", "b.mod", "c.mod", "d.mod", "e.mod"};
        for (const auto& name : names) fresh.writeModule(name, song);
        TmuxOptions options;
        options.shellAfter = true;
        options.env.emplace_back("PATH", fresh.programDir().string() + ":/usr/bin:/bin");
        auto& s = fresh.start(options);
        ASSERT_TRUE(s.waitForText("A        MOD")) << s.screenText();
        s.sendKey("Tab");
        s.type("Kept author");
        s.sendKeys({"Tab", "F6", "Enter"});
        ASSERT_TRUE(s.waitForText("Are You Sure?(Y/n)")) << s.screenText();
        s.type("y");
        ASSERT_TRUE(s.waitFor([&](const PaneRows&) { return fs::exists(runs); }));
        const auto told = std::chrono::steady_clock::now();
        if (c.signal != 0)
            s.signal(c.signal);
        else
            s.sendKey("C-c");
        EXPECT_EQ(s.exitCode(10s), c.code) << s.screenText();
        const auto took = std::chrono::steady_clock::now() - told;
        EXPECT_GE(took, c.atLeast);
        EXPECT_LE(took, c.atMost);
        ASSERT_TRUE(s.waitForText("done-" + std::to_string(c.code))) << s.screenText();
        std::this_thread::sleep_for(1500ms); // an archiver started late would have run by now
        std::ifstream in(runs);
        std::string all((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(all, "a.mod\n");
        for (const auto& name : names) EXPECT_EQ(fresh.readModule(name), song) << name;
        EXPECT_FALSE(fresh.moduleExists("FILE_ID.DIZ"));
        expectSaneShell(s);
        // The description typed before the batch comes back.
        auto& again = fresh.start();
        EXPECT_TRUE(again.waitForText("Author   : Kept author")) << again.screenText();
        again.signal(SIGTERM);
        again.exitCode();
    }
}

// FILE_ID.DIZ cannot be deleted after the run (the archiver put a directory in its place,
// which even root cannot unlink): the runtime error is printed on the shell's screen, the
// exit code is the error's, the module stays and the shell works as before.
TEST_F(TerminalFaults, AFileIdDizThatCannotBeDeletedEndsWithARuntimeErrorOnTheShellScreen) {
    program.writeProgram("fakearc", "rm FILE_ID.DIZ; mkdir FILE_ID.DIZ");
    program.writeSettings(settingsText("fakearc", ""));
    const std::string song = modModule("Song", {"kick"});
    program.writeModule("song.mod", song);
    auto& s = start(true);
    ASSERT_TRUE(rowHas(12, "SONG")) << s.screenText();
    s.sendKeys({"F2", "Enter"});
    ASSERT_TRUE(rowHas(12, "Are You Sure?(Y/n)")) << s.screenText();
    s.type("y");
    EXPECT_EQ(s.exitCode(), 5);
    ASSERT_TRUE(s.waitForText("done-5")) << s.screenText();
    EXPECT_TRUE(s.waitFor([](const PaneRows& rows) {
        return anyRowIs(rows, "Runtime error 5 at deleting FILE_ID.DIZ.");
    })) << s.screenText();
    EXPECT_FALSE(s.waitForText("Files :", 0ms)) << "the program's screen is gone";
    EXPECT_EQ(program.readModule("song.mod"), song);
    expectSaneShell(s);
}

// A terminal made too small, while browsing and while editing: the notice, keys typed
// meanwhile kept, and the screen drawn again with the text and position kept once it is
// large enough.
TEST_F(TerminalFaults, ResizedTooSmallWhileBrowsingAndEditingKeepsKeysAndText) {
    program.writeSettings(settingsText());
    program.writeModule("one.mod", modModule("First", {"a"}));
    program.writeModule("two.mod", modModule("Second", {"b"}));
    auto& s = start();
    ASSERT_TRUE(rowHas(21, "Title    : First")) << s.screenText();

    s.resize(60, 20);
    ASSERT_TRUE(s.waitForRow(1, "Blurbwright needs 80x25, this terminal is 60x20"))
        << s.screenText();
    s.sendKey("Down");
    s.resize(80, 25);
    ASSERT_TRUE(rowHas(21, "Title    : Second")) << s.screenText();
    EXPECT_TRUE(rowHas(12, "    TWO      MOD"));
    EXPECT_TRUE(rowHas(1, "Blurbwright v1.1b"));
    EXPECT_TRUE(rowHas(5, "  1:b"));

    s.sendKey("Tab");
    s.type("Abc");
    ASSERT_TRUE(rowHas(22, "Author   : Abc")) << s.screenText();
    s.resize(60, 20);
    ASSERT_TRUE(s.waitForRow(1, "Blurbwright needs 80x25, this terminal is 60x20"))
        << s.screenText();
    s.type("de");
    s.sendKeys({"Left", "Left"});
    s.type("X");
    s.resize(80, 25);
    ASSERT_TRUE(rowHas(22, "Author   : AbcXde")) << s.screenText();
    EXPECT_TRUE(rowHas(21, "Title    : Second"));
    EXPECT_TRUE(rowHas(25, "Press Alt-H for help"));
    // What was typed is the file's: away to the first file and back, still in the field.
    s.sendKey("F1");
    ASSERT_TRUE(rowHas(21, "Title    : First")) << s.screenText();
    s.sendKey("F2");
    ASSERT_TRUE(rowHas(21, "Title    : Second")) << s.screenText();
    EXPECT_TRUE(rowHas(22, "Author   : AbcXde")) << s.screenText();
    s.sendKey("Tab");
    quit();
}

// A resize while the archiver has the terminal is followed once the program has it back.
TEST_F(TerminalFaults, ResizedWhileTheArchiverRunsTheBrowserComesBackAtTheNewSize) {
    const fs::path go = program.programDir() / "go";
    program.writeProgram("fakearc",
                         "echo started > '" + (program.programDir() / "started").string() +
                             "'\nwhile [ ! -e '" + go.string() +
                             "' ]; do sleep 0.02; done\nzip -q \"$1.zip\" \"$2\" FILE_ID.DIZ && "
                             "mv \"$1.zip\" \"$1\"");
    program.writeSettings(settingsText("fakearc", ""));
    program.writeModule("a.mod", modModule("Song", {"kick"}));
    program.writeModule("keep.mod", modModule("Keep", {"kick"}));
    auto& s = start();
    ASSERT_TRUE(rowHas(12, "A        MOD")) << s.screenText();
    s.sendKeys({"F2", "Enter"});
    ASSERT_TRUE(rowHas(12, "Are You Sure?(Y/n)")) << s.screenText();
    s.type("y");
    ASSERT_FALSE(waitForLine("started").empty()) << s.screenText();
    s.resize(60, 20);
    std::ofstream{go};
    ASSERT_TRUE(s.waitForRow(1, "Blurbwright needs 80x25, this terminal is 60x20"))
        << s.screenText();
    s.resize(80, 25);
    ASSERT_TRUE(rowHas(3, "Files :      1")) << s.screenText();
    EXPECT_TRUE(rowHas(12, "    KEEP     MOD")) << s.screenText();
    EXPECT_TRUE(program.moduleExists("a"));
    quit();
}

struct SignalCase {
    const char* what;
    int signal;
    int code;
    bool editing;
};

class SignalsWhileBrowsing : public TerminalFaults,
                             public ::testing::WithParamInterface<SignalCase> {};

// SIGTERM, SIGHUP and SIGQUIT end the program with 128 + the signal and give the terminal back: the
// shell's screen, echo and line mode. No file is touched.
TEST_P(SignalsWhileBrowsing, EndTheProgramAndGiveTheTerminalBack) {
    const SignalCase& c = GetParam();
    program.writeSettings(settingsText());
    program.writeModule("song.mod", modModule("Song", {"kick"}));
    auto& s = start(true);
    ASSERT_TRUE(rowHas(21, "Title    : Song")) << s.screenText();
    if (c.editing) {
        s.sendKey("Tab");
        s.type("Half typed");
        ASSERT_TRUE(rowHas(22, "Author   : Half typed")) << s.screenText();
    }
    s.signal(c.signal);
    EXPECT_EQ(s.exitCode(), c.code);
    ASSERT_TRUE(s.waitForText("done-" + std::to_string(c.code))) << s.screenText();
    EXPECT_FALSE(contains(s.screenText(), "Title    :")) << "the normal screen is back";
    expectSaneShell(s);
    EXPECT_TRUE(program.moduleExists("song.mod"));
    EXPECT_FALSE(program.moduleExists("FILE_ID.DIZ"));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalsWhileBrowsing,
                         ::testing::Values(SignalCase{"TermBrowsing", SIGTERM, 143, false},
                                           SignalCase{"HupBrowsing", SIGHUP, 129, false},
                                           SignalCase{"TermEditing", SIGTERM, 143, true},
                                           SignalCase{"QuitBrowsing", SIGQUIT, 131, false},
                                           SignalCase{"QuitEditing", SIGQUIT, 131, true}),
                         [](const auto& info) { return std::string(info.param.what); });

// Real faults, which the undefined-behaviour sanitizer would otherwise report and end itself.
__attribute__((no_sanitize("undefined"))) void writeThroughNull() {
    *static_cast<volatile int*>(nullptr) = 1;
}

// Calls itself until the stack is gone: the fault comes with no stack left for its handler.
volatile bool deeper = true;
__attribute__((noinline)) int overflowTheStack(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (!deeper) return frame[0];
    return overflowTheStack(depth + 1) + frame[0];
}

__attribute__((no_sanitize("undefined"))) int divideByZero() {
    volatile int one = 1, zero = 0;
    volatile int quotient = one / zero;
    return quotient;
}

// The crash child: this test program run again in a pane, holding the terminal when it dies
// the way BW_CRASH_CHILD names. It runs before the tests would.
[[noreturn]] void crashWhileHoldingTheTerminal(const std::string& how) {
    CursesTerminal terminal;
    terminal.start();
    Screen screen;
    const std::string ready = "crash child ready";
    for (size_t i = 0; i < ready.size(); ++i)
        screen.at(static_cast<int>(i) + 1, 1) = {static_cast<uint8_t>(ready[i]), 0x1E};
    terminal.present(screen);
    terminal.readStroke();
    // A page of an empty file: reading it is a SIGBUS.
    std::FILE* empty = std::tmpfile();
    auto* page = static_cast<volatile const char*>(
        mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, fileno(empty), 0));
    if (how == "segv") writeThroughNull();
    if (how == "stack overflow") overflowTheStack(0);
    if (how == "bus") (void)page[0];
    if (how == "fpe") divideByZero();
    if (how == "ill") __builtin_trap();
    std::abort();
}

const bool crashChild = [] {
    if (const char* how = std::getenv("BW_CRASH_CHILD")) crashWhileHoldingTheTerminal(how);
    return false;
}();

// A crash while the program holds the terminal gives it back before the signal ends the
// program as it would have: the shell's screen, its modes, and the exit status of the signal.
TEST_F(TerminalFaults, ACrashGivesTheTerminalBackAndEndsWithItsSignal) {
    const struct {
        const char* how;
        int code;
    } cases[] = {{"segv", 128 + SIGSEGV}, {"stack overflow", 128 + SIGSEGV},
                 {"bus", 128 + SIGBUS},   {"fpe", 128 + SIGFPE},
                 {"ill", 128 + SIGILL},   {"abort", 128 + SIGABRT}};
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        TmuxOptions options;
        options.shellAfter = true;
        options.env.emplace_back("BW_CRASH_CHILD", c.how);
        // Under the address sanitizer the program's own crash handlers must stay its own.
        options.env.emplace_back("ASAN_OPTIONS", "allow_user_segv_handler=1");
        TmuxSession s({self}, options);
        ASSERT_TRUE(s.waitForRow(1, "crash child ready")) << s.screenText();
        s.sendKey("k");
        EXPECT_EQ(s.exitCode(), c.code);
        ASSERT_TRUE(s.waitForText("done-" + std::to_string(c.code))) << s.screenText();
        EXPECT_FALSE(contains(s.screenText(), "crash child ready")) << "the normal screen";
        expectSaneShell(s);
    }
}

// A terminal that cannot place the cursor is refused like one the system does not know.
TEST_F(TerminalFaults, ATerminalThatCannotDrawTheScreenIsRefused) {
    program.writeSettings(settingsText());
    program.writeModule("song.mod", modModule("Song", {"kick"}));
    for (const char* term : {"dumb", "no-such-terminal"}) {
        SCOPED_TRACE(term);
        TmuxOptions options;
        options.term = term;
        options.shellAfter = true;
        auto& s = program.start(options);
        EXPECT_TRUE(s.waitForText(std::string("Blurbwright cannot use the terminal TERM=") + term))
            << s.screenText();
        EXPECT_EQ(s.exitCode(), 1);
        EXPECT_FALSE(contains(s.screenText(), "Press Alt-H for help"));
        expectSaneShell(s);
    }
}

// With standard output sent to a file, the screen still shows in the terminal and the file
// gets only the lines of the exit screen, as plain text.
TEST_F(TerminalFaults, RedirectedOutputStillDrawsOnTheTerminal) {
    program.writeSettings(settingsText());
    program.writeModule("song.mod", modModule("Song", {"kick"}));
    const fs::path out = program.programDir() / "out.txt";
    TmuxOptions options;
    options.directory = program.modules();
    options.env.emplace_back("XDG_CONFIG_HOME", (program.programDir() / "xdg").string());
    TmuxSession s({"sh", "-c", "exec \"$0\" > \"$1\"",
                   (program.programDir() / "blurbwright").string(), out.string()},
                  options);
    ASSERT_TRUE(s.waitForText("Title    : Song")) << s.screenText();
    s.sendKey("Escape");
    ASSERT_TRUE(s.waitForText("Are You Sure?(Y/n)")) << s.screenText();
    s.type("y");
    EXPECT_EQ(s.exitCode(), 0);
    std::ifstream in(out, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find('\033'), std::string::npos) << text;
    EXPECT_FALSE(contains(text, "Title    :")) << "no part of the screen: " << text;
}

} // namespace
} // namespace bw::test

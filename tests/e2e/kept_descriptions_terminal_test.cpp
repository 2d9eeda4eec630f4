#include <gtest/gtest.h>

#include <chrono>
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

// Waits until the kept files hold `text`.
bool keptHolds(const TmuxSession& s, const ProgramInTerminal& program, const std::string& text) {
    return s.waitFor(
        [&](const PaneRows&) { return contains(keptText(program.programDir()), text); });
}

// Waits until the program shows its list with the Author field.
void waitForBrowser(TmuxSession& s) {
    ASSERT_TRUE(s.waitFor([](const PaneRows& rows) { return contains(rows.at(21), "Author   :"); }))
        << s.screenText();
}

bool showsAuthor(TmuxSession& s, const std::string& author) {
    return s.waitFor(
        [&](const PaneRows& rows) { return contains(rows.at(21), "Author   : " + author); });
}

void writeTwoModules(ProgramInTerminal& program) {
    program.writeSettings(settingsText());
    program.writeModule("glass.mod", modModule("Glass", {"kick"}));
    program.writeModule("other.mod", modModule("Other", {"snare"}));
}

// Type an author, move to the next field, and the program is killed without a chance to save
// anything more: the author is there when Blurbwright starts again, the style half typed is
// not (nothing could keep it).
TEST(KeptInTerminal, AnAuthorTypedBeforeAKillIsBackAtTheNextStart) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    ProgramInTerminal program;
    program.writeSettings(settingsText());
    program.writeModule("one.mod", modModule("One", {"kick"}));
    program.writeModule("two.mod", modModule("Two", {"snare"}));
    auto& s = program.start();
    waitForBrowser(s);
    s.sendKeys({"Down", "Tab"});
    s.type("Kill Author");
    s.sendKey("Enter");
    s.type("half a sty");
    // The store is done once the author is on disk; then the kill comes.
    ASSERT_TRUE(keptHolds(s, program, "Kill Author")) << s.screenText();
    s.signal(SIGKILL);
    ASSERT_TRUE(s.exitCode().has_value()) << s.screenText();

    auto& again = program.start();
    waitForBrowser(again);
    again.sendKey("Down");
    EXPECT_TRUE(showsAuthor(again, "Kill Author")) << again.screenText();
    EXPECT_FALSE(contains(again.row(23), "half")) << again.screenText();
}

// Every signal that can be caught keeps the field under the cursor, typed and not yet left.
TEST(KeptInTerminal, TheFieldBeingTypedIsKeptAtEverySignal) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE("signal " + std::to_string(signal));
        ProgramInTerminal program;
        program.writeSettings(settingsText());
        program.writeModule("one.mod", modModule("One", {"kick"}));
        auto& s = program.start();
        waitForBrowser(s);
        s.sendKey("Tab");
        s.type("Half typ");
        ASSERT_TRUE(showsAuthor(s, "Half typ")) << s.screenText();
        s.signal(signal);
        EXPECT_EQ(s.exitCode(), 128 + signal) << s.screenText();
        EXPECT_TRUE(contains(keptText(program.programDir()), "one.mod\t1\tHalf typ\t"));

        auto& again = program.start();
        waitForBrowser(again);
        EXPECT_TRUE(showsAuthor(again, "Half typ")) << again.screenText();
    }
}

// Two Blurbwrights in one directory: each save changes only what its own user typed.
TEST(KeptInTerminal, TwoProgramsInOneDirectoryKeepEachOthersWork) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    ProgramInTerminal program;
    writeTwoModules(program);
    auto& a = program.start();
    waitForBrowser(a);
    a.sendKey("Tab");
    a.type("Purple");
    a.sendKeys({"Enter", "Tab"});
    ASSERT_TRUE(keptHolds(a, program, "Purple")) << a.screenText();
    auto& b = program.startAnother();
    waitForBrowser(b);
    ASSERT_TRUE(showsAuthor(b, "Purple")) << b.screenText();

    // A: "A-final" for glass.mod, left, and A quits.
    a.sendKey("Tab");
    a.type("A-final");
    a.sendKeys({"Enter", "Tab", "Escape"});
    ASSERT_TRUE(a.waitForText("Are You Sure?(Y/n)")) << a.screenText();
    a.type("y");
    ASSERT_TRUE(a.exitCode().has_value()) << a.screenText();
    EXPECT_TRUE(contains(keptText(program.programDir()), "glass.mod\t1\tA-final\t"));
    // B, which still shows "Purple", describes the other file.
    b.sendKeys({"Down", "Tab"});
    b.type("B-other");
    b.sendKey("Enter");
    ASSERT_TRUE(keptHolds(b, program, "B-other")) << b.screenText();
    EXPECT_TRUE(contains(keptText(program.programDir()), "glass.mod\t1\tA-final\t"));
    // A's work shows in B after the next move.
    b.sendKey("F1");
    EXPECT_TRUE(showsAuthor(b, "A-final")) << b.screenText();

    // The same field changed by both: the later save wins.
    auto& a2 = program.start();
    waitForBrowser(a2);
    a2.sendKey("Tab");
    a2.type("A-later");
    a2.sendKey("Enter");
    ASSERT_TRUE(keptHolds(a2, program, "A-later")) << a2.screenText();
    // B is on the Author field of glass.mod, still showing "A-final".
    b.type("B-last");
    b.sendKey("Enter");
    ASSERT_TRUE(keptHolds(b, program, "B-last")) << b.screenText();
    // A's next save, of another field, keeps B's author.
    a2.type("A-style");
    a2.sendKey("Enter");
    ASSERT_TRUE(keptHolds(a2, program, "A-style")) << a2.screenText();
    EXPECT_TRUE(contains(keptText(program.programDir()), "glass.mod\t1\tB-last\tA-style\t"))
        << keptText(program.programDir());
    EXPECT_TRUE(contains(keptText(program.programDir()), "other.mod\t1\tB-other\t"));
}

// When the descriptions cannot be saved, quitting asks for a Y, and what was typed is printed
// once the program has ended.
TEST(KeptInTerminal, QuittingAfterAFailedSaveAsksForYAndPrintsWhatWasLost) {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    ProgramInTerminal program;
    writeTwoModules(program);
    // A file where the state directory should be.
    std::ofstream(program.programDir() / "state") << "x";
    TmuxOptions options;
    options.shellAfter = true;
    auto& s = program.start(options);
    waitForBrowser(s);
    s.sendKey("Tab");
    s.type("Lost?");
    s.sendKeys({"Enter", "Tab"});
    ASSERT_TRUE(s.waitFor([](const PaneRows& rows) {
        return contains(rows.at(24), "Descriptions not saved: Not a directory");
    })) << s.screenText();
    s.sendKey("Escape");
    ASSERT_TRUE(s.waitFor([](const PaneRows& rows) {
        return rows.at(11).starts_with("Not saved! Are You Sure?(Y/n)");
    })) << s.screenText();
    // A second Esc is no yes here.
    s.sendKey("Escape");
    ASSERT_TRUE(s.waitFor([](const PaneRows& rows) { return contains(rows.at(11), "GLASS"); }))
        << s.screenText();
    EXPECT_FALSE(s.exitCode(std::chrono::milliseconds(300)).has_value());
    s.sendKey("Escape");
    ASSERT_TRUE(s.waitForText("Not saved! Are You Sure?(Y/n)")) << s.screenText();
    s.type("y");
    ASSERT_TRUE(s.waitForText("done-0")) << s.screenText();
    const std::string screen = s.screenText();
    EXPECT_TRUE(contains(screen, "blurbwright: these descriptions could not be saved (Not a"))
        << screen;
    EXPECT_TRUE(contains(screen, "Blurbwright descriptions of " +
                                     fs::canonical(program.modules()).string()))
        << screen;
    EXPECT_TRUE(contains(screen, "glass.mod       1       Lost?")) << screen;
}

} // namespace
} // namespace bw::test

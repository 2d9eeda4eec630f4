#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "e2e/program_in_terminal.h"

namespace bw::test {
namespace {

namespace fs = std::filesystem;

class RealTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    }
    bool rowHas(int row, const std::string& text) {
        return test::rowHas(program.session(), row, text);
    }
    ProgramInTerminal program;
};

// The road of one file: typed author and style, F1, Enter, y, the archive with the module and
// its FILE_ID.DIZ, the browser back with the author kept; then the other two marks and quit.
TEST_F(RealTerminal, RoadOfOneFileWithZip) {
    // No output at all is taken to mean that zip could not be run.
    if (commandOutput({"zip", "-v"}).empty()) GTEST_SKIP() << "zip is not installed";
    program.writeSettings(settingsText());
    program.writeModule("song.mod", modModule("Night Drive", {"kick drum", "snare"}));
    program.writeModule("zeta.mod", modModule("Zeta", {"pad"}));
    auto& s = program.start();

    // Row 12 belongs to the current file: the list moves under it, so after Down it is ZETA that
    // stands there. Questions are drawn on the same row.
    ASSERT_TRUE(rowHas(12, "SONG     MOD       1,084")) << s.screenText();
    EXPECT_TRUE(rowHas(21, "Title    : Night Drive"));
    EXPECT_TRUE(rowHas(5, "  1:kick drum"));
    EXPECT_TRUE(rowHas(22, "Channels :   4"));

    s.sendKey("Tab");
    s.type("A. Composer");
    s.sendKey("Enter");
    s.type("Trance");
    s.sendKey("Escape");
    ASSERT_TRUE(rowHas(22, "Author   : A. Composer")) << s.screenText();
    EXPECT_TRUE(rowHas(23, "SongStyle: Trance"));
    // To the next file and back: the fields stay with their file.
    s.sendKey("Down");
    ASSERT_TRUE(rowHas(12, "ZETA")) << s.screenText();
    // Read directly, since rowHas would wait its full time for a text that must not come. ZETA on
    // row 12 has already shown that the move is drawn.
    EXPECT_FALSE(contains(s.rows().at(21), "A. Composer"));
    s.sendKey("Up");
    ASSERT_TRUE(rowHas(12, "SONG")) << s.screenText();
    EXPECT_TRUE(rowHas(22, "Author   : A. Composer"));
    EXPECT_TRUE(rowHas(23, "SongStyle: Trance"));

    s.sendKey("F1");
    ASSERT_TRUE(rowHas(12, "\u263a   SONG")) << s.screenText();
    s.sendKey("Enter");
    // The question covers the list on row 12, so seeing SONG there again later also proves that
    // the question is gone.
    ASSERT_TRUE(rowHas(12, "Are You Sure?(Y/n)")) << s.screenText();
    s.type("y");

    // The next cycle shows the list again with the mark cleared and the author kept.
    ASSERT_TRUE(rowHas(12, "    SONG     MOD")) << s.screenText();
    EXPECT_TRUE(rowHas(22, "Author   : A. Composer"));
    const auto zip = program.modules() / "song.zip";
    // Needs no wait of its own: the list with its mark cleared comes back only after the batch.
    ASSERT_TRUE(fs::exists(zip));
    EXPECT_TRUE(program.moduleExists("song.mod"));
    EXPECT_FALSE(program.moduleExists("FILE_ID.DIZ"));
    std::string listing = commandOutput({"unzip", "-Z1", zip.string()});
    EXPECT_TRUE(contains(listing, "song.mod")) << listing;
    EXPECT_TRUE(contains(listing, "FILE_ID.DIZ")) << listing;
    // Compares the whole text, so the blanks after the title, the CR LF line ends and the missing
    // line end after the style all count.
    EXPECT_EQ(commandOutput({"unzip", "-p", zip.string(), "FILE_ID.DIZ"}),
              "MOD<04>: \"Night Drive                     \"\r\n"
              "         By A. Composer\r\n"
              "         Released :  \r\n"
              "         Trance");

    // Compress and delete the other module; Enter also says yes.
    s.sendKey("Down");
    ASSERT_TRUE(rowHas(12, "ZETA")) << s.screenText();
    s.sendKey("F2");
    ASSERT_TRUE(rowHas(12, "\u263b   ZETA")) << s.screenText();
    s.sendKey("Enter");
    ASSERT_TRUE(rowHas(12, "Are You Sure?(Y/n)"));
    s.sendKey("Enter");
    // The count drops from 2 to 1 only when the list is read again without zeta.mod, so the file
    // checks below come after the deletion.
    ASSERT_TRUE(rowHas(3, "Files :      1")) << s.screenText();
    EXPECT_TRUE(fs::exists(program.modules() / "zeta.zip"));
    EXPECT_FALSE(program.moduleExists("zeta.mod"));
    EXPECT_TRUE(rowHas(22, "Author   : A. Composer"));

    // FILE_ID.DIZ only: it stays in the directory.
    s.sendKey("F3");
    ASSERT_TRUE(rowHas(12, "\u2665   SONG"));
    s.sendKey("Enter");
    ASSERT_TRUE(rowHas(12, "Are You Sure?(Y/n)"));
    s.type("Y");
    // Polls the directory and ignores the screen. The wait for the list that follows lets the
    // batch finish before the file is read.
    ASSERT_TRUE(program.session().waitFor(
        [&](const PaneRows&) { return program.moduleExists("FILE_ID.DIZ"); }));
    ASSERT_TRUE(rowHas(12, "    SONG     MOD")) << s.screenText();
    EXPECT_TRUE(contains(program.readModule("FILE_ID.DIZ"), "By A. Composer\r\n"));

    s.sendKey("Escape");
    ASSERT_TRUE(rowHas(12, "Are You Sure?(Y/n)"));
    s.type("y");
    ASSERT_TRUE(s.waitForText("Thank you for using Blurbwright")) << s.screenText();
    EXPECT_TRUE(s.waitForText("Version 1.1b : Released 09-03-95"));
    EXPECT_EQ(s.exitCode(), 0);
    EXPECT_TRUE(program.moduleExists("song.mod"));
}

TEST_F(RealTerminal, BrowsesTheDemoOfEveryKindWithHelpAndQuits) {
    program.writeSettings(settingsText());
    program.writeDemo();
    auto& s = program.start();
    ASSERT_TRUE(rowHas(25, "Press Alt-H for help")) << s.screenText();
    ASSERT_TRUE(rowHas(12, "\u25c4\u2551")) << s.screenText();

    s.sendKey("M-h");
    ASSERT_TRUE(rowHas(5, "Enter - Execute   | ESC - Quit")) << s.screenText();
    // Keeps what stands left of the first double bar, so changes to its right do not count.
    // Without a bar, find gives npos and the whole row is kept.
    auto listPart = [](const std::string& row) { return row.substr(0, row.find("\u2551")); };
    std::string before = listPart(s.rows().at(11));
    // Closing the help takes the whole stroke: Down does not move.
    s.sendKey("Down");
    ASSERT_TRUE(s.waitFor([](const PaneRows& r) { return !contains(r.at(4), "Enter - Execute"); }))
        << s.screenText();
    EXPECT_EQ(listPart(s.rows().at(11)), before);

    // Walk the whole list: every kind is there.
    std::set<std::string> kinds;
    // Each step notes the kind before it moves. The walk ends when row 12 stays the same for 1.5
    // seconds, which is the end of the list, and 40 steps bound it in case that never happens.
    for (int step = 0; step < 40; ++step) {
        std::string row = s.rows().at(11);
        // Four columns for the mark, eight for the name and one blank put the kind at offset 13.
        // substr counts bytes, which fits here because no row is marked; a mark takes three bytes
        // in UTF-8 and would shift the offset. XM loses its trailing blank.
        kinds.insert(withoutTrailingBlanks(row.substr(13, 3)));
        s.sendKey("Down");
        if (!s.waitFor([&](const PaneRows& r) { return r.at(11) != row; },
                       std::chrono::milliseconds(1500)))
            break;
    }
    for (const char* kind : {"669", "FAR", "MOD", "MTM", "S3M", "STM", "ULT", "XM"})
        EXPECT_TRUE(kinds.count(kind)) << kind << "\n" << s.screenText();

    s.sendKey("Escape");
    ASSERT_TRUE(rowHas(12, "Are You Sure?(Y/n)"));
    // Escape at the question also ends the program, just as y does.
    s.sendKey("Escape");
    ASSERT_TRUE(s.waitForText("Thank you for using Blurbwright")) << s.screenText();
    EXPECT_EQ(s.exitCode(), 0);
}

TEST_F(RealTerminal, AnArchiverThatFailsKeepsTheModuleAndTheBatchGoesOn) {
    program.writeProgram("failing-archiver", "echo packing \"$@\"\nexit 3");
    program.writeSettings(settingsText("failing-archiver", ""));
    program.writeModule("keep.mod", modModule("Keep Me", {"a"}));
    TmuxOptions options;
    options.env.emplace_back("PATH", program.programDir().string() + ":/usr/bin:/bin");
    auto& s = program.start(options);
    ASSERT_TRUE(rowHas(12, "KEEP")) << s.screenText();
    s.sendKey("F2");
    s.sendKey("Enter");
    ASSERT_TRUE(rowHas(12, "Are You Sure?(Y/n)"));
    s.type("y");
    ASSERT_TRUE(s.waitForText("failed with exit code 3")) << s.screenText();
    EXPECT_TRUE(s.waitForText("packing keep keep.mod FILE_ID.DIZ")) << s.screenText();
    s.sendKey("Space");
    ASSERT_TRUE(rowHas(12, "    KEEP     MOD")) << s.screenText();
    EXPECT_TRUE(program.moduleExists("keep.mod"));
    EXPECT_FALSE(program.moduleExists("FILE_ID.DIZ"));
    s.sendKey("Escape");
    ASSERT_TRUE(rowHas(12, "Are You Sure?(Y/n)"));
    s.type("y");
    EXPECT_EQ(s.exitCode(), 0);
}

// A key typed while the batch is on the normal screen, before the archive is checked, ends
// the check: the module stays beside its archive, and the line says it was not checked.
TEST_F(RealTerminal, AKeyBeforeTheCheckOfAnArchiveKeepsTheModule) {
    // zip, and a second before the check.
    program.writeProgram("zip", "/usr/bin/zip \"$@\" && echo packed && sleep 1");
    program.writeSettings(settingsText("zip", "-q"));
    program.writeModule("keep.mod", modModule("Keep Me", {"a"}));
    TmuxOptions options;
    options.env.emplace_back("PATH", program.programDir().string() + ":/usr/bin:/bin");
    auto& s = program.start(options);
    ASSERT_TRUE(rowHas(12, "KEEP")) << s.screenText();
    s.sendKey("F2");
    s.sendKey("Enter");
    ASSERT_TRUE(rowHas(12, "Are You Sure?(Y/n)"));
    s.type("y");
    ASSERT_TRUE(s.waitForText("packed")) << s.screenText();
    s.type("x");
    ASSERT_TRUE(s.waitForText("keep.mod kept: keep.zip was not checked: stopped"))
        << s.screenText();
    EXPECT_TRUE(program.moduleExists("keep.mod"));
    EXPECT_TRUE(program.moduleExists("keep.zip"));
    s.sendKey("Space");
    ASSERT_TRUE(rowHas(12, "    KEEP     MOD")) << s.screenText();
    s.sendKey("Escape");
    ASSERT_TRUE(rowHas(12, "Are You Sure?(Y/n)"));
    s.type("y");
    EXPECT_EQ(s.exitCode(), 0);
}

struct Stop {
    const char* what;
    // When false, no settings file is written and settingsText is not used.
    bool settings;
    std::string settingsText;
    int files;
    const char* message;
};

class ProgramStops : public RealTerminal, public ::testing::WithParamInterface<Stop> {};

TEST_P(ProgramStops, ShowItsMessageOnTheShellScreenWithExitCodeZero) {
    const Stop& stop = GetParam();
    if (stop.settings) program.writeSettings(stop.settingsText);
    for (int i = 0; i < stop.files; ++i)
        program.writeModule("m" + std::to_string(i) + ".mod", modModule("t", {}));
    // A shell after the program keeps a one-line message from scrolling off a dead pane.
    TmuxOptions options;
    options.shellAfter = true;
    auto& s = program.start(options);
    ASSERT_TRUE(s.waitForText(stop.message)) << s.screenText();
    EXPECT_EQ(s.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    EveryStop, ProgramStops,
    ::testing::Values(Stop{"NoSettings", false, "", 1, "BLURBWRT.CFG not found"},
                      Stop{"MalformedSettings", true, settingsText("zip", "-q", "*.MODULE"), 1,
                           "Error in BLURBWRT.CFG"},
                      Stop{"NoFiles", true, settingsText(), 0,
                           "No file(s) found. Aborting program..."}),
    [](const auto& info) { return std::string(info.param.what); });

// After the program, the shell's screen holds its last lines and then the prompt. Where the
// terminal has no alternate screen to leave (linux, vt100), the frame is cleared first, so no
// cell of it stays; elsewhere the frame goes with the alternate screen.
class StopUnderTerm : public RealTerminal, public ::testing::WithParamInterface<const char*> {
  protected:
    // The row check is an EXPECT because ASSERT macros cannot be used in a function that returns a
    // value.
    TmuxSession& startWith(const std::string& archiver) {
        program.writeSettings(settingsText(archiver, "-q"));
        program.writeModule("song.mod", modModule("Song", {"a"}));
        TmuxOptions options;
        options.term = GetParam();
        options.shellAfter = true;
        auto& s = program.start(options);
        EXPECT_TRUE(rowHas(12, "SONG")) << s.screenText();
        return s;
    }
    // The pane from its top: `lines`, the wrapper's line, a prompt, and nothing else.
    void expectOnlyOnTheShellScreen(TmuxSession& s, std::vector<std::string> lines) {
        // The wrapper prints the exit code after "done-", so this line also checks that it was 0.
        // The vector is a copy, so the caller's lines stay as they are.
        lines.push_back("done-0");
        // The prompt is the last thing to appear, so the pane is complete once its row has text.
        // The size check comes first to keep the index in range.
        ASSERT_TRUE(s.waitFor([&](const PaneRows& rows) {
            return rows.size() > lines.size() && !withoutTrailingBlanks(rows[lines.size()]).empty();
        })) << s.screenText();
        PaneRows rows = s.rows();
        for (size_t r = 0; r < lines.size(); ++r)
            EXPECT_EQ(withoutTrailingBlanks(rows[r]), lines[r]);
        const std::string prompt = withoutTrailingBlanks(rows[lines.size()]);
        EXPECT_TRUE(prompt == "$" || prompt == "#") << s.screenText();
        for (size_t r = lines.size() + 1; r < rows.size(); ++r)
            EXPECT_EQ(withoutTrailingBlanks(rows[r]), "") << "row " << r + 1 << "\n"
                                                          << s.screenText();
    }
};

TEST_P(StopUnderTerm, TheExitScreenIsFollowedByThePrompt) {
    auto& s = startWith("zip");
    s.sendKey("Escape");
    ASSERT_TRUE(rowHas(12, "Are You Sure?(Y/n)")) << s.screenText();
    s.type("y");
    EXPECT_EQ(s.exitCode(), 0);
    expectOnlyOnTheShellScreen(s, {"Blurbwright v1.1b", "Thank you for using Blurbwright", "",
                                   "Version 1.1b : Released 09-03-95"});
}

// An archiver that cannot be started ends the program, the module kept.
TEST_P(StopUnderTerm, AStopMessageIsFollowedByThePrompt) {
    auto& s = startWith("no-such-archiver");
    s.sendKey("F1");
    s.sendKey("Enter");
    ASSERT_TRUE(rowHas(12, "Are You Sure?(Y/n)"));
    s.type("y");
    ASSERT_TRUE(s.waitForText("Doserror 2")) << s.screenText();
    s.sendKey("Space");
    EXPECT_EQ(s.exitCode(), 0);
    EXPECT_TRUE(program.moduleExists("song.mod"));
    EXPECT_FALSE(program.moduleExists("FILE_ID.DIZ"));
    // The archiver's report was written on the shell's own screen, which the alternate one
    // leaves as it was; without one, that screen was the frame's and is cleared.
    std::vector<std::string> lines = {"no-such-archiver not found!"};
    // GetParam gives a const char*; the std::string makes this compare text and not addresses.
    // With the two lines added, xterm-256color expects three lines of text, done-0 on row 4 and
    // the prompt on row 5.
    if (GetParam() == std::string("xterm-256color"))
        lines.insert(lines.begin(), {"Doserror 2", "Press any key to go on."});
    expectOnlyOnTheShellScreen(s, lines);
}

// The terminal names contain "-", which test names may not, so termTestName supplies the name.
INSTANTIATE_TEST_SUITE_P(Terms, StopUnderTerm,
                         ::testing::Values("vt100", "linux", "xterm-256color"),
                         [](const auto& info) { return termTestName(info.param); });

TEST(ProgramWithoutTerminal, SaysItNeedsOneAndExitsWithOne) {
    // Starts at a value that differs from the expected 1, so a status that was never set fails the
    // test.
    int status = -1;
    std::string out = commandOutput({std::string(BW_BINARY_DIR) + "/blurbwright"}, &status);
    EXPECT_EQ(out, "Blurbwright needs a terminal\n");
    EXPECT_EQ(status, 1);
}

} // namespace
} // namespace bw::test

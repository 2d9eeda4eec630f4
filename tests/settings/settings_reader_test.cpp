/*
 * Checks how readSettings finds BLURBWRT.CFG, reads it and reports what is wrong with it. It goes
 * through an ordered list of places and fills the program's settings from the first that holds the
 * file; on failure it throws a ProgramExit whose lines are the message. The tests build the places
 * in a harness directory and point the environment there. They then look either at the settings
 * or, through exitOf and textsOf, at the message.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/program_exit.h"
#include "settings/settings_reader.h"
#include "support/harness.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// The archiver is named after the place the file is put in, so archiverProgram shows afterwards
// which file was read. Blank lines separate the sections, and the tail is left empty.
std::string settingsNaming(std::string_view archiver) {
    return std::string(archiver) + "\r\n\r\n-q\r\n\r\n*.MOD\r\n\r\n\r\n";
}

// If readSettings returns normally, the test is marked as failed and gets an exit without lines.
// Callers that pick a line therefore use at(), which throws instead of reading past the end.
ProgramExit exitOf(Program& p) {
    try {
        readSettings(p);
    } catch (const ProgramExit& e) {
        return e;
    }
    ADD_FAILURE() << "readSettings returned";
    return {};
}

std::vector<std::string> textsOf(const ProgramExit& e) {
    std::vector<std::string> texts;
    for (const auto& line : e.lines) texts.push_back(line.text);
    return texts;
}

TEST(ReadSettings, TheFirstPlaceThatHoldsTheFileIsRead) {
    // Each case names the places that hold a file and the one that must be read: beside the
    // program, XDG_CONFIG_HOME, HOME/.config, the two XDG_CONFIG_DIRS, the installed default.
    const struct {
        // The second text lists places by the keys of the map below. An empty expected means that
        // no file may be found.
        std::string what, holding, xdgHome, configDirs, expected;
    } cases[] = {
        {"beside the program wins", "beside xdg home dirs1 dirs2 installed", "xdg", "", "beside"},
        {"XDG_CONFIG_HOME next", "xdg home dirs1 installed", "xdg", "", "xdg"},
        {"HOME/.config when XDG_CONFIG_HOME is unset", "xdg home dirs1", "", "", "home"},
        {"a relative XDG_CONFIG_HOME is ignored", "xdg home", "rel", "", "home"},
        {"HOME/.config is not read while XDG_CONFIG_HOME is set", "home", "xdg", "", ""},
        {"then the first of XDG_CONFIG_DIRS", "dirs1 dirs2 installed", "xdg", "dirs1:dirs2",
         "dirs1"},
        {"then the second", "dirs2 installed", "xdg", "dirs1:dirs2", "dirs2"},
        {"relative and empty entries are passed over", "dirs2", "xdg", "rel::dirs2", "dirs2"},
        {"last the installed default", "installed", "xdg", "dirs1:dirs2", "installed"},
        {"beside the program, not the installed one", "beside installed", "", "", "beside"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new harness for each case, so that no file of the case before is left to be found.
        test::Harness h;
        fs::path dir = h.configDir;
        // An installed program: PREFIX/bin/blurbwright, its settings in PREFIX/share.
        h.os.exePath = (dir / "usr/bin/blurbwright").string();
        // The keys are searched for as plain text in the case's list, so no key may be part of
        // another.
        const std::map<std::string, fs::path> places{
            {"beside", dir / "usr/bin"},
            {"xdg", dir / "xdg/blurbwright"},
            {"home", dir / "home/.config/blurbwright"},
            {"dirs1", dir / "dirs1/blurbwright"},
            {"dirs2", dir / "dirs2/blurbwright"},
            {"installed", dir / "usr/share/blurbwright"},
        };
        for (const auto& [name, place] : places)
            if (c.holding.find(name) != std::string::npos)
                test::writeFileAt(place / "BLURBWRT.CFG", settingsNaming(name));
        h.os.env["HOME"] = (dir / "home").string();
        // "rel" becomes the relative path xdg, and an empty value stands for a variable that is
        // not set.
        h.os.env["XDG_CONFIG_HOME"] = c.xdgHome == "xdg"   ? (dir / "xdg").string()
                                      : c.xdgHome == "rel" ? "xdg"
                                                           : "";
        std::string configDirs = c.configDirs;
        // Turns the short names into absolute paths and leaves the rest alone: "rel::dirs2" keeps
        // its relative and its empty entry, and only the third becomes a usable directory.
        for (std::string name : {"dirs1", "dirs2"})
            if (auto at = configDirs.find(name); at != std::string::npos)
                configDirs.replace(at, name.size(), (dir / name).string());
        // Left empty, the variable would bring in the default /etc/xdg of the machine running the
        // test, so a directory that is never created takes its place.
        h.os.env["XDG_CONFIG_DIRS"] = configDirs.empty() ? (dir / "none").string() : configDirs;
        if (c.expected.empty()) {
            EXPECT_EQ(textsOf(exitOf(h.p())).at(0), "BLURBWRT.CFG not found");
            continue;
        }
        readSettings(h.p());
        EXPECT_EQ(h.p().settings.archiverProgram.str(), c.expected);
        // The patterns are counted from 1.
        EXPECT_EQ(h.p().settings.patterns[1].str(), "*.MOD");
    }
}

TEST(ReadSettings, AMissingFileEndsTheProgramNamingEveryPlace) {
    test::Harness h;
    // The second entry ends in a slash, which must not appear doubled in the message below.
    h.os.env["XDG_CONFIG_DIRS"] = "/etc/one:/etc/two/";
    ProgramExit e = exitOf(h.p());
    EXPECT_EQ(e.code, 0);
    EXPECT_FALSE(e.toStderr);
    std::string beside = (h.configDir / "BLURBWRT.CFG").string();
    std::string xdg = (h.configDir / "xdg/blurbwright/BLURBWRT.CFG").string();
    // The installed place is worked out from the program's own: beside its directory lies share.
    // Here the program is in configDir itself, so share is looked for in the parent.
    std::string installed = (h.configDir.parent_path() / "share/blurbwright/BLURBWRT.CFG").string();
    EXPECT_EQ(textsOf(e), (std::vector<std::string>{"BLURBWRT.CFG not found",
                                                    "Looked in " + beside + ", " + xdg +
                                                        ", /etc/one/blurbwright/BLURBWRT.CFG, "
                                                        "/etc/two/blurbwright/BLURBWRT.CFG and " +
                                                        installed}));
    // The low four bits are the foreground colour, and 0 would be black.
    for (const auto& line : e.lines) EXPECT_NE(line.attr & 15, 0) << "readable in the shell";
    // Written on the console as well, at its cursor.
    EXPECT_EQ(test::rowText(h.p().console.screen(), 1, 1, 22), "BLURBWRT.CFG not found");
    // Without XDG_CONFIG_DIRS, the base directory rules' default.
    h.os.env["XDG_CONFIG_DIRS"] = "";
    // The second line of the message is the one that lists the places.
    EXPECT_NE(textsOf(exitOf(h.p())).at(1).find(", /etc/xdg/blurbwright/BLURBWRT.CFG and "),
              std::string::npos);
}

// A settings file with comments, so that the pattern line is line 7.
std::string withPatternLine(std::string_view patterns) {
    // Comment lines are skipped as content but still counted, so the reported number is the one an
    // editor shows.
    return "; archiver\nzip\n\n; options\n-q\n\n" + std::string(patterns) + "\n\n\n";
}

TEST(ReadSettings, AMalformedFileIsNamedWithTheLineAndTheReason) {
    std::string twentyOne;
    // Gives 1.X,2.X and so on to 21.X, one more than the limit, with each pattern short enough to
    // be valid itself.
    for (int i = 1; i <= 21; ++i) twentyOne += (i > 1 ? "," : "") + std::to_string(i) + ".X";
    // The limits are kept by refusing, not by cutting: the archiver path below has 44 characters
    // where 40 are allowed, and *.MODS has 6 where 5 are. A pattern of blanks and tabs counts as
    // empty, and a file with only comments or a byte order mark ends before its first entry.
    const struct {
        std::string text, reason;
    } cases[] = {
        {withPatternLine(twentyOne), "line 7: 21 patterns, at most 20"},
        {withPatternLine("*.MOD,,*.XM"), "line 7: pattern 2 is empty"},
        {withPatternLine("*.MOD,*.XM, \t"), "line 7: pattern 3 is empty"},
        {withPatternLine(",*.MOD"), "line 7: pattern 1 is empty"},
        {withPatternLine("*.XM,*.MODS"), "line 7: pattern `*.MODS` is longer than 5 characters"},
        {"zip\r\n\r\n-q\r\n\r\n*.MOD,*.S3M*\r\n",
         "line 5: pattern `*.S3M*` is longer than 5 characters"},
        {"", "the file ends before the archiver program"},
        {"; only a comment\n\n", "the file ends before the archiver program"},
        {"\xEF\xBB\xBF", "the file ends before the archiver program"},
        {"zip\n\n-q\n\n", "the file ends before the pattern line"},
        // Cut short, each would run another command than the one written: the options
        // at 40 would end in "-", which zip reads as standard input.
        {"; archiver\n/opt/archivers/bin/zip-with-a-very-long-name\n\n-q\n\n*.MOD\n",
         "line 2: the archiver program is longer than 40 characters"},
        {"zip\n\n-q -x \"*.bak\" -x \"*.temp\" -x \"*.orig2\" -9\n\n*.MOD\n",
         "line 3: the options line is longer than 40 characters"},
        {"zip\n\n-q\n\n*.MOD\n\n-x \"one exclusion\" \"another exclusion\" -9\n",
         "line 7: the tail is longer than 40 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        test::Harness h;
        h.writeSettings(c.text);
        ProgramExit e = exitOf(h.p());
        EXPECT_EQ(e.code, 0);
        std::string file = (h.configDir / "BLURBWRT.CFG").string();
        // The message gives the full path of the file, since several places could have held it.
        EXPECT_EQ(textsOf(e),
                  (std::vector<std::string>{"Error in BLURBWRT.CFG", file + ": " + c.reason}));
    }
}

// Fails the read of one path with an errno, as a file without read permission does for a
// user who is not root.
class RefusingOs : public test::TestOs {
  public:
    // The path is compared as text, so refused must be spelled just as readSettings builds it.
    // Other paths are really read from the disk.
    OsError readRegularFile(const std::string& path, std::string& out) override {
        return path == refused ? OsError::ofErrno(error) : Os::readRegularFile(path, out);
    }
    std::string refused;
    int error = 0;
};

TEST(ReadSettings, AFileThatIsThereButCannotBeReadIsReportedNotPassedOver) {
    test::Harness h;
    // A readable file in the next place: if the one beside the program were passed over,
    // readSettings would return and exitOf would mark the failure.
    test::writeFileAt(h.configDir / "xdg/blurbwright/BLURBWRT.CFG", settingsNaming("xdg"));
    std::string beside = (h.configDir / "BLURBWRT.CFG").string();
    const struct {
        std::string what;
        // Puts the obstacle in place. An ASSERT inside ends only the lambda, not the test.
        std::function<void()> make;
        int error; // made to fail through the Os where not 0
        std::string reason;
    } cases[] = {
        {"a directory", [&] { fs::create_directories(beside); }, 0, "Is a directory"},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(beside.c_str(), 0600), 0); }, 0, "not a regular file"},
        {"no read permission", [&] { test::writeFileAt(beside, settingsNaming("beside")); }, EACCES,
         "Permission denied"},
        {"a read error", [&] { test::writeFileAt(beside, settingsNaming("beside")); }, EIO,
         "Input/output error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes whatever kind of entry the last case left, directory, FIFO or file, before the
        // next one is made.
        fs::remove_all(beside);
        c.make();
        // The harness has its own Os, so a program is built on this one with the same executable
        // path and environment, and only the case's failure added.
        RefusingOs os;
        os.exePath = h.os.exePath;
        os.env = h.os.env;
        os.env["XDG_CONFIG_HOME"] = (h.configDir / "xdg").string();
        if (c.error != 0) os.refused = beside, os.error = c.error;
        Program p(os, h.terminal);
        ProgramExit e = exitOf(p);
        EXPECT_EQ(e.code, 0);
        EXPECT_EQ(textsOf(e), std::vector<std::string>{"BLURBWRT.CFG cannot be read: " + beside +
                                                       ": " + c.reason});
    }
    if (geteuid() != 0) { // root reads any file: there the Os case above stands in
        fs::remove_all(beside);
        test::writeFileAt(beside, settingsNaming("beside"));
        // The same failure as the EACCES case, but this time from the real file system.
        fs::permissions(beside, fs::perms::none);
        ProgramExit e = exitOf(h.p());
        EXPECT_EQ(textsOf(e), std::vector<std::string>{"BLURBWRT.CFG cannot be read: " + beside +
                                                       ": Permission denied"});
    }
    // A path through a file that is not a directory holds no settings file: the search goes on.
    fs::remove_all(beside);
    RefusingOs os;
    os.exePath = h.os.exePath;
    os.env["XDG_CONFIG_HOME"] = (h.configDir / "xdg").string();
    // ENOTDIR means that nothing can be there, so unlike EACCES or EIO it lets the search
    // continue, and the file in XDG_CONFIG_HOME is read.
    os.refused = beside, os.error = ENOTDIR;
    Program p(os, h.terminal);
    readSettings(p);
    EXPECT_EQ(p.settings.archiverProgram.str(), "xdg");
}

TEST(ReadSettings, EveryCycleReadsTheFileAnew) {
    test::Harness h;
    h.writeDefaultSettings("zip");
    readSettings(h.p());
    EXPECT_EQ(h.p().settings.patternCount, 9);
    h.writeSettings(settingsNaming("7z"));
    readSettings(h.p());
    EXPECT_EQ(h.p().settings.archiverProgram.str(), "7z");
    // Fewer patterns than before, so the count was set afresh and not added to the nine of the
    // first reading.
    EXPECT_EQ(h.p().settings.patternCount, 1);
}

} // namespace
} // namespace bw

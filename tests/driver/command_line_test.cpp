/*
 * Runs the program with different arguments and checks its exit status, standard output and
 * standard error. Status 0 is success, 2 a fault in the command line, and 1 a failure after the
 * arguments were accepted. Files are laid out in program.modules first, and relative arguments
 * such as "mods" are looked up there. The tests on kept descriptions work out the kept file's path
 * with keptFilePath and the same state directory as the program, so both sides mean the same file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "catalogue/kept_descriptions.h"
#include "driver/program_run.h"
#include "support/harness.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// Follows faults in the options and arguments. A directory that can't be used gets its error line
// without this hint.
const std::string tryHelp = "Try 'blurbwright --help'.\n";

TEST(CommandLine, HelpAndVersionNeedNoTerminalAndGoToStandardOutput) {
    test::ProgramRun program;
    // "--he" is a shortened --help, accepted because no other option begins that way. The
    // directory after it doesn't exist, yet help is given all the same, so it is not looked at
    // first.
    for (std::string option : {"--help", "-h", "--he"}) {
        SCOPED_TRACE(option);
        test::RunResult r = program.run({option, "/no/such/dir"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(r.out.starts_with("Usage: blurbwright [DIR]\n")) << r.out;
        for (std::string named : {"--list", "--json", "-r, --recursive", "--dupes", "--forget",
                                  "-h, --help", "-V, --version", "man blurbwright"})
            EXPECT_NE(r.out.find(named), std::string::npos) << named;
        // The places the settings file is really looked for, in their order; none holds one.
        const fs::path dir = program.programDir();
        // The text runs from the heading to the words after the last path, so an extra path, a
        // different order or a stray "(in use)" mark would break the match.
        EXPECT_NE(r.out.find("Settings: the first BLURBWRT.CFG found of\n  " +
                             (dir / "BLURBWRT.CFG").string() + "\n  " +
                             (dir / "xdg/blurbwright/BLURBWRT.CFG").string() + "\n  " +
                             (dir / "etc-xdg/blurbwright/BLURBWRT.CFG").string() + "\n  " +
                             (dir.parent_path() / "share/blurbwright/BLURBWRT.CFG").string() +
                             "\nThe keys"),
                  std::string::npos)
            << r.out;
    }
    // The one in use is marked, with how to make one's own from it.
    program.writeDefaultSettings();
    test::RunResult r = program.run({"--help"});
    const fs::path dir = program.programDir();
    EXPECT_NE(r.out.find("\n  " + (dir / "BLURBWRT.CFG").string() + "  (in use)\n  " +
                         (dir / "xdg/blurbwright/BLURBWRT.CFG").string() + "\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\nFor settings of your own, copy the one in use into " +
                         (dir / "xdg/blurbwright/").string() + "\n"),
              std::string::npos)
        << r.out;
    // The first and the last find are the same place, so the mark appears once.
    EXPECT_EQ(r.out.find("(in use)"), r.out.rfind("(in use)")) << "only the first found";
    // A user whose own settings are the ones in use is not told to copy them.
    fs::create_directories(dir / "xdg/blurbwright");
    // With the file moved away from the program's side, the user's own directory becomes the first
    // place that holds one.
    fs::rename(dir / "BLURBWRT.CFG", dir / "xdg/blurbwright/BLURBWRT.CFG");
    r = program.run({"--help"});
    EXPECT_NE(r.out.find("xdg/blurbwright/BLURBWRT.CFG  (in use)\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("For settings of your own"), std::string::npos) << r.out;
    for (std::string option : {"--version", "-V"}) {
        SCOPED_TRACE(option);
        test::RunResult r = program.run({option});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(r.out.starts_with("Blurbwright 1.1b\nBuilt with ncurses ")) << r.out;
        // Three lines in all: the version, what it was built with, and what is loaded when needed.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 3) << r.out;
        // The libraries loaded when needed, each with the version this machine has.
        const std::string loaded = r.out.substr(r.out.find("\nLoaded when needed: ") + 1);
        for (std::string library : {"libopenmpt 0.", "libarchive 3.", "ALSA 1."})
            EXPECT_NE(loaded.find(library), std::string::npos) << loaded;
    }
}

TEST(CommandLine, AFaultOfTheCommandLineIsOneLineAndExitCode2) {
    test::ProgramRun program;
    // Has to exist, so that the last case fails for not being a directory and not for being
    // absent.
    program.modules.write("file.mod", "x");
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--bogus"}, "blurbwright: unknown option '--bogus'\n" + tryHelp},
        {{"-x"}, "blurbwright: unknown option '-x'\n" + tryHelp},
        {{"-hx"}, "blurbwright: unknown option '-x'\n" + tryHelp},
        {{"--list=yes"}, "blurbwright: option '--list' takes no value\n" + tryHelp},
        {{"one", "two"}, "blurbwright: unexpected argument 'two'\n" + tryHelp},
        {{"--forget", "--json"},
         "blurbwright: --forget does not go with --list or --json\n" + tryHelp},
        {{"--dupes", "--forget"}, "blurbwright: --forget does not go with --dupes\n" + tryHelp},
        {{"--list", "--dupes"}, "blurbwright: --dupes does not go with --list\n" + tryHelp},
        {{"-r"}, "blurbwright: -r goes only with --list, --json or --dupes\n" + tryHelp},
        {{"/no/such/dir"}, "blurbwright: /no/such/dir: No such file or directory\n"},
        {{"--list", "file.mod"}, "blurbwright: file.mod: Not a directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        test::RunResult r = program.run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.err);
        // Nothing goes to standard output, so a script that reads it gets no half result.
        EXPECT_EQ(r.out, "");
    }
}

TEST(CommandLine, OutputThatCannotBeWrittenIsAFailure) {
    test::ProgramRun program;
    program.writeDefaultSettings();
    // Gives --list and --json a file to report on, so they too have something to write.
    program.modules.write("song.mod", std::string(1084, ' '));
    for (std::string option : {"--help", "--version", "--list", "--json"}) {
        SCOPED_TRACE(option);
        // /dev/full refuses every write as if the disk were full. Short output may sit in a buffer
        // until it is flushed, so the program has to check for an error at the end as well as
        // while printing.
        test::RunResult r = program.run({option}, "/dev/full");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "blurbwright: cannot write the output: No space left on device\n");
    }
}

TEST(CommandLine, TheFullScreenProgramStartsInTheDirectoryOnlyWithATerminal) {
    test::ProgramRun program;
    program.writeDefaultSettings();
    fs::create_directories(program.modules.path() / "-mods");
    // "--" ends the options, so "-mods" is taken as a directory. Status 1 with the terminal
    // message shows that the directory was accepted, since a bad one would give status 2.
    for (auto args : {std::vector<std::string>{}, {"."}, {"--", "-mods"}}) {
        test::RunResult r = program.run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Blurbwright needs a terminal\n");
    }
}

TEST(CommandLine, ForgetRemovesTheDescriptionsKeptForTheDirectory) {
    test::ProgramRun program;
    fs::create_directories(program.modules.path() / "mods");
    // Resolved to its canonical form, since that is the form the program prints and the one the
    // kept file is found by.
    std::string dir = fs::canonical(program.modules.path() / "mods").string();
    test::TestOs os;
    // The program's own state directory, so that keptFilePath gives the path the program will use.
    os.env["XDG_STATE_HOME"] = program.stateHome().string();
    fs::path kept = keptFilePath(os, dir);
    fs::create_directories(kept.parent_path());
    std::ofstream(kept) << dir << "\n";
    std::ofstream(program.modules.path() / "mods/KEEP.MOD") << "module";

    test::RunResult r = program.run({"--forget", "mods"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Forgot the descriptions kept for " + dir + ".\n");
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(fs::exists(kept));
    // Forgetting touches the kept file and leaves the modules alone.
    EXPECT_TRUE(fs::exists(program.modules.path() / "mods/KEEP.MOD"));

    // The option may also follow the directory. Having nothing to forget is still a success, with
    // a different message.
    r = program.run({"mods", "--forget"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "No descriptions are kept for " + dir + ".\n");
}

// What the browser kept for a directory comes out with the right file and, for a file that two
// patterns list, the right entry of it.
TEST(CommandLine, JsonCarriesTheKeptDescriptionsByNameAndOccurrence) {
    test::ProgramRun program;
    // The fifth line holds the patterns. song.mod matches both of them and is listed twice,
    // other.mod once.
    program.writeSettings("zip\n\n-q\n\n*.MOD,SONG*\n\n\n");
    fs::create_directories(program.modules.path() / "mods");
    const std::string dir = fs::canonical(program.modules.path() / "mods").string();
    for (const char* name : {"song.mod", "other.mod"})
        std::ofstream(program.modules.path() / "mods" / name) << std::string(1084, '\0');
    test::TestOs os;
    os.env["XDG_STATE_HOME"] = program.stateHome().string();
    const fs::path kept = keptFilePath(os, dir);
    fs::create_directories(kept.parent_path());
    // After the heading, each line holds the real name, which occurrence of it is meant, and then
    // author, style, comment and date, separated by tabs, with a single space for an empty field.
    // The doubled backslash puts the four characters \x94 into the file, an escape for the byte
    // that is ö in code page 437. The lines stand in a different order from the list, so they have
    // to be matched by name.
    std::ofstream(kept) << "Blurbwright descriptions of " << dir << "\n"
                        << "song.mod\t2\tJ\\x94rg\t \tsecond entry\t \n"
                        << "other.mod\t1\t \tchip\t \t1995\n";

    test::RunResult r = program.run({"--json", "mods"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines;
    // Cuts the output at each line end; every entry is one line.
    for (std::size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(r.out.substr(at, end - at));
    ASSERT_EQ(lines.size(), 3u) << r.out;
    // The list's order: the MOD files by name, then the second pattern's song.mod again.
    auto has = [](const std::string& line, const std::string& part) {
        return line.find(part) != std::string::npos;
    };
    EXPECT_TRUE(has(lines[0], "\"name\":\"other.mod\"")) << lines[0];
    // The closing brace shows that nothing follows the date. Empty fields are left out, so there
    // is no comment between style and date.
    EXPECT_TRUE(has(lines[0], "\"style\":\"chip\",\"date\":\"1995\"}")) << lines[0];
    EXPECT_FALSE(has(lines[0], "\"author\"")) << lines[0];
    EXPECT_TRUE(has(lines[1], "\"name\":\"song.mod\"")) << lines[1];
    // The kept line is for occurrence 2, so the first entry of the same file must stay without an
    // author.
    EXPECT_FALSE(has(lines[1], "\"author\"")) << lines[1];
    EXPECT_TRUE(has(lines[2], "\"name\":\"song.mod\"")) << lines[2];
    // The code page byte comes out as the proper letter ö, and the empty style and date are left
    // out.
    EXPECT_TRUE(has(lines[2], "\"author\":\"J\u00f6rg\",\"comment\":\"second entry\"}"))
        << lines[2];
}

} // namespace
} // namespace bw

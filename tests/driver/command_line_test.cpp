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

const std::string tryHelp = "Try 'blurbwright --help'.\n";

TEST(CommandLine, HelpAndVersionNeedNoTerminalAndGoToStandardOutput) {
    test::ProgramRun program;
    for (std::string option : {"--help", "-h", "--he"}) {
        SCOPED_TRACE(option);
        test::RunResult r = program.run({option, "/no/such/dir"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(r.out.starts_with("Usage: blurbwright [DIR]\n")) << r.out;
        for (std::string named :
             {"--list", "--json", "--forget", "-h, --help", "-V, --version", "man blurbwright"})
            EXPECT_NE(r.out.find(named), std::string::npos) << named;
        // The places the settings file is really looked for.
        EXPECT_NE(r.out.find((program.programDir() / "BLURBWRT.CFG").string()), std::string::npos);
        EXPECT_NE(r.out.find((program.programDir() / "xdg/blurbwright/BLURBWRT.CFG").string()),
                  std::string::npos);
    }
    for (std::string option : {"--version", "-V"}) {
        SCOPED_TRACE(option);
        test::RunResult r = program.run({option});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(r.out.starts_with("Blurbwright 1.1b\nBuilt with ncurses ")) << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2) << r.out;
    }
}

TEST(CommandLine, AFaultOfTheCommandLineIsOneLineAndExitCode2) {
    test::ProgramRun program;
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
        {{"/no/such/dir"}, "blurbwright: /no/such/dir: No such file or directory\n"},
        {{"--list", "file.mod"}, "blurbwright: file.mod: Not a directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        test::RunResult r = program.run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
}

TEST(CommandLine, OutputThatCannotBeWrittenIsAFailure) {
    test::ProgramRun program;
    program.writeDefaultSettings();
    program.modules.write("song.mod", std::string(1084, ' '));
    for (std::string option : {"--help", "--version", "--list", "--json"}) {
        SCOPED_TRACE(option);
        test::RunResult r = program.run({option}, "/dev/full");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "blurbwright: cannot write the output: No space left on device\n");
    }
}

TEST(CommandLine, TheFullScreenProgramStartsInTheDirectoryOnlyWithATerminal) {
    test::ProgramRun program;
    program.writeDefaultSettings();
    fs::create_directories(program.modules.path() / "-mods");
    for (auto args : {std::vector<std::string>{}, {"."}, {"--", "-mods"}}) {
        test::RunResult r = program.run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "Blurbwright needs a terminal\n");
    }
}

TEST(CommandLine, ForgetRemovesTheDescriptionsKeptForTheDirectory) {
    test::ProgramRun program;
    fs::create_directories(program.modules.path() / "mods");
    std::string dir = fs::canonical(program.modules.path() / "mods").string();
    test::TestOs os;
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
    EXPECT_TRUE(fs::exists(program.modules.path() / "mods/KEEP.MOD"));

    r = program.run({"mods", "--forget"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "No descriptions are kept for " + dir + ".\n");
}

} // namespace
} // namespace bw

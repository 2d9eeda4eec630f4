/*
 * Checks how a module's name and the option strings of the settings become an archiver's argument
 * words, which file that archiver is taken to write, and where its program is found. The
 * ArchiverArguments tests are tables run through archiverArguments and archiveFile. The
 * FindProgram tests put small scripts into directories, set the harness's PATH and ask findProgram
 * for a path or an error; later steps of a test build on the files that earlier steps left.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "output/archiver_command.h"
#include "platform/program_exit.h"
#include "support/harness.h"

namespace bw {
namespace {

using Words = std::vector<std::string>;

TEST(ArchiverArguments, OptionsModuleArchiveAndTailAsSeparateWords) {
    // Quotes join text into one word and vanish, so -x"a b"c becomes -xa bc and a bare "" becomes
    // an empty word, while runs of blanks make none. The archive word is the name up to its last
    // point: my.song.xm gives my.song, and SONG stays whole. A leading dash gets ./ before both
    // words, or the archiver could read the name as an option.
    const struct {
        const char* options;
        const char* tail;
        std::string realName;
        Words args;
    } cases[] = {
        {"-a", "", "SONG.MOD", {"-a", "SONG", "SONG.MOD", "FILE_ID.DIZ"}},
        {"", "", "song.mod", {"song", "song.mod", "FILE_ID.DIZ"}},
        {"a -bd", "-mx9", "x.s3m", {"a", "-bd", "x", "x.s3m", "FILE_ID.DIZ", "-mx9"}},
        {"  -q   -9  ", " -z  -T ", "a.xm", {"-q", "-9", "a", "a.xm", "FILE_ID.DIZ", "-z", "-T"}},
        {"-b \"/tmp/my dir\"", "", "a.xm", {"-b", "/tmp/my dir", "a", "a.xm", "FILE_ID.DIZ"}},
        {"-x\"a b\"c \"\"", "", "a.xm", {"-xa bc", "", "a", "a.xm", "FILE_ID.DIZ"}},
        {"", "", "SONG", {"SONG", "SONG", "FILE_ID.DIZ"}},
        {"", "", "my.song.xm", {"my.song", "my.song.xm", "FILE_ID.DIZ"}},
        {"", "", "-rf.mod", {"./-rf", "./-rf.mod", "FILE_ID.DIZ"}},
        {"", "", "--help", {"./--help", "./--help", "FILE_ID.DIZ"}},
        {"", "", "a;b $(x).mod", {"a;b $(x)", "a;b $(x).mod", "FILE_ID.DIZ"}},
        {"", "", "it's \"q\" `x`.mod", {"it's \"q\" `x`", "it's \"q\" `x`.mod", "FILE_ID.DIZ"}},
        {"", "", "caf\xE9 \xFF.it", {"caf\xE9 \xFF", "caf\xE9 \xFF.it", "FILE_ID.DIZ"}},
        {"", "", "song.", {"song", "song.", "FILE_ID.DIZ"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.realName + " with options [" + c.options + "]");
        EXPECT_EQ(archiverArguments("arc", c.options, c.tail, c.realName), c.args);
    }
}

// A base that holds a point gets the archiver's own extension, so that the archiver does not
// take its last part for one; the archive file is known only for the archivers in the table.
TEST(ArchiverArguments, ArchiveNameAndFileForEachArchiver) {
    // The archiver is told by the last part of its path, and case counts: /usr/bin/zip is zip,
    // while ZIP and /opt/zip/arc are unknown and give no file.
    const struct {
        const char* program;
        const char* realName;
        const char* archive; // as passed
        const char* file;    // what the archiver writes, "" when not known
    } cases[] = {
        {"zip", "song.mod", "song", "song.zip"},
        {"zip", "my.song.xm", "my.song.zip", "my.song.zip"},
        {"zip", "tune.xm.mod", "tune.xm.zip", "tune.xm.zip"},
        {"zip", "SONG", "SONG", "SONG.zip"},
        {"/usr/bin/zip", "a.b.s3m", "a.b.zip", "a.b.zip"},
        {"7z", "a.b.s3m", "a.b.7z", "a.b.7z"},
        {"7za", "a.s3m", "a", "a.7z"},
        {"7zr", "a.b.s3m", "a.b.7z", "a.b.7z"},
        {"lha", "a.b.s3m", "a.b.lzh", "a.b.lzh"},
        {"arj", "a.b.s3m", "a.b.arj", "a.b.arj"},
        {"rar", "a.s3m", "a", "a.rar"},
        {"ZIP", "a.b.s3m", "a.b", ""},
        {"pkzip", "a.b.s3m", "a.b", ""},
        {"/opt/zip/arc", "a.b.s3m", "a.b", ""},
        {"zip", "-x.y.mod", "./-x.y.zip", "-x.y.zip"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.realName);
        // With no options the archive name is the first word.
        EXPECT_EQ(archiverArguments(c.program, "", "", c.realName)[0], c.archive);
        // The file is named as it lies in the directory, without the ./ that guards the argument:
        // ./-x.y.zip is passed and -x.y.zip is written.
        EXPECT_EQ(archiveFile(c.program, c.realName), c.file);
    }
}

class FindProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        a = h.configDir / "a";
        b = h.configDir / "b";
        std::filesystem::create_directories(a);
        std::filesystem::create_directories(b);
    }
    // Replaces the file's whole mode, so a second call on the same file can make it executable.
    // The stream is a temporary, closed before the mode is set.
    static void makeProgram(const std::filesystem::path& file, bool executable = true) {
        std::ofstream(file) << "#!/bin/sh\n";
        std::filesystem::permissions(file, executable ? std::filesystem::perms::owner_all
                                                      : std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_write);
    }

    test::Harness h;
    std::filesystem::path a, b;
};

TEST_F(FindProgram, TakesTheFirstExecutableAlongPath) {
    makeProgram(a / "arc", false);
    makeProgram(b / "arc");
    // The slash that ends b's entry must not be doubled in the result, and a/arc is passed over
    // because it has no execute bit.
    h.os.env["PATH"] = a.string() + ":" + b.string() + "/";
    EXPECT_EQ(findProgram(h.os, "arc").path, b.string() + "/arc");
    makeProgram(a / "arc");
    EXPECT_EQ(findProgram(h.os, "arc").path, a.string() + "/arc");
}

// As a shell says "Permission denied": a file of that name that may not be run is reason 5,
// where nothing of that name at all is reason 2.
TEST_F(FindProgram, AFileThatMayNotBeRunIsAccessDenied) {
    h.os.env["PATH"] = a.string() + ":" + b.string();
    EXPECT_EQ(findProgram(h.os, "arc").error.dosCode(), dos::fileNotFound);
    std::filesystem::create_directories(a / "arc"); // a directory is no program at all
    EXPECT_EQ(findProgram(h.os, "arc").error.dosCode(), dos::fileNotFound);
    makeProgram(b / "arc", false);
    FoundProgram found = findProgram(h.os, "arc");
    EXPECT_EQ(found.path, "");
    EXPECT_EQ(found.error.dosCode(), dos::accessDenied);
}

TEST_F(FindProgram, NeverLooksInTheCurrentDirectory) {
    makeProgram(h.modules.path() / "arc");
    const char* paths[] = {"", ":", ".", "./", "sub"};
    std::filesystem::create_directories(h.modules.path() / "sub");
    makeProgram(h.modules.path() / "sub" / "arc");
    for (const char* path : paths) {
        SCOPED_TRACE(std::string("PATH=") + path);
        // Directory a comes last and holds no arc, so a hit could come only from the entries
        // before it, which are empty or relative.
        h.os.env["PATH"] = std::string(path) + (*path ? ":" : "") + a.string();
        EXPECT_EQ(findProgram(h.os, "arc").path, "");
    }
    h.os.env["PATH"] = "";
    EXPECT_EQ(findProgram(h.os, "arc").path, "");
}

TEST_F(FindProgram, ANameWithASlashIsUsedAsItStands) {
    h.os.env["PATH"] = a.string();
    makeProgram(a / "arc");
    EXPECT_EQ(findProgram(h.os, "./arc").path, "./arc");
    // No file is made here, nor at b/arc below: a name with a slash comes back even when nothing
    // is there.
    EXPECT_EQ(findProgram(h.os, "/nowhere/arc").path, "/nowhere/arc");
    EXPECT_EQ(findProgram(h.os, (b / "arc").string()).path, (b / "arc").string());
    EXPECT_EQ(findProgram(h.os, "").path, "");
}

} // namespace
} // namespace bw

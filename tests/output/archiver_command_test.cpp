#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "output/archiver_command.h"
#include "support/harness.h"

namespace bw {
namespace {

using Words = std::vector<std::string>;

TEST(ArchiverArguments, OptionsModuleArchiveAndTailAsSeparateWords) {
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
        EXPECT_EQ(archiverArguments(c.options, c.tail, c.realName), c.args);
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
    h.os.env["PATH"] = a.string() + ":" + b.string() + "/";
    EXPECT_EQ(findProgram(h.os, "arc"), b.string() + "/arc");
    makeProgram(a / "arc");
    EXPECT_EQ(findProgram(h.os, "arc"), a.string() + "/arc");
}

TEST_F(FindProgram, NeverLooksInTheCurrentDirectory) {
    makeProgram(h.modules.path() / "arc");
    const char* paths[] = {"", ":", ".", "./", "sub"};
    std::filesystem::create_directories(h.modules.path() / "sub");
    makeProgram(h.modules.path() / "sub" / "arc");
    for (const char* path : paths) {
        SCOPED_TRACE(std::string("PATH=") + path);
        h.os.env["PATH"] = std::string(path) + (*path ? ":" : "") + a.string();
        EXPECT_EQ(findProgram(h.os, "arc"), "");
    }
    h.os.env["PATH"] = "";
    EXPECT_EQ(findProgram(h.os, "arc"), "");
}

TEST_F(FindProgram, ANameWithASlashIsUsedAsItStands) {
    h.os.env["PATH"] = a.string();
    makeProgram(a / "arc");
    EXPECT_EQ(findProgram(h.os, "./arc"), "./arc");
    EXPECT_EQ(findProgram(h.os, "/nowhere/arc"), "/nowhere/arc");
    EXPECT_EQ(findProgram(h.os, (b / "arc").string()), (b / "arc").string());
    EXPECT_EQ(findProgram(h.os, ""), "");
}

} // namespace
} // namespace bw

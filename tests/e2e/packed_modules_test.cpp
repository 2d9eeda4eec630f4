#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "e2e/program_in_terminal.h"
#include "formats/module_fixtures.h"
#include "support/archive_builder.h"

namespace bw::test {
namespace {

class PackedInTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
        if (commandOutput({"zip", "-v"}).empty()) GTEST_SKIP() << "zip is not installed";
    }
    bool rowHas(int row, const std::string& text) {
        return test::rowHas(program.session(), row, text);
    }
    ProgramInTerminal program;
};

// A directory of archives: a packed module shows its module and gives back its description;
// one mark and Enter correct it in the archive with the module untouched; a foreign
// FILE_ID.DIZ is shown in the song text; a broken archive says so.
TEST_F(PackedInTerminal, ADescriptionComesBackAndIsCorrectedInPlace) {
    const ModuleFixture xm = xmFixture();
    const std::string diz = "XM<12>: \"" + xm.title +
                            "\"\r\n"
                            "         By Purpel Motion\r\n";
    program.writeSettings(settingsText("zip", "-q", "*.ZIP"));
    program.writeModule("song.zip",
                        archiveBytes({{"velvet.xm", xm.bytes.str()}, {"FILE_ID.DIZ", diz}}));
    program.writeModule("foreign.zip", archiveBytes({{"velvet.xm", xm.bytes.str()},
                                                     {"FILE_ID.DIZ", "Velvet by the crew\r\n"}}));
    program.writeModule("cut.zip", archiveBytes({{"velvet.xm", xm.bytes.str()}}).substr(0, 100));
    auto& s = program.start();

    ASSERT_TRUE(rowHas(12, "CUT      ZIP")) << s.screenText();
    EXPECT_TRUE(rowHas(5, "(cannot open: damaged archive)"));
    s.sendKey("Down");
    ASSERT_TRUE(rowHas(12, "FOREIGN  ZIP")) << s.screenText();
    // Below the module's names, from row 5 on.
    const int below = 5 + static_cast<int>(xm.lines.size());
    EXPECT_TRUE(rowHas(below, "-- the archive's FILE_ID.DIZ --")) << s.screenText();
    EXPECT_TRUE(rowHas(below + 1, "Velvet by the crew"));
    EXPECT_TRUE(rowHas(22, "Author   :  "));
    s.sendKey("Down");
    ASSERT_TRUE(rowHas(12, "SONG     ZIP")) << s.screenText();
    EXPECT_TRUE(rowHas(21, "Title    : Velvet Circuit-----|"));
    EXPECT_TRUE(rowHas(21, "Format   :  XM"));
    EXPECT_TRUE(rowHas(22, "Channels :  12"));
    EXPECT_TRUE(rowHas(22, "Author   : Purpel Motion"));
    EXPECT_TRUE(rowHas(25, "song.zip: velvet.xm"));
    EXPECT_TRUE(rowHas(5, "xm lead 1"));

    s.sendKey("Tab");
    s.sendKeys({"C-a", "C-y"});
    s.type("Purple Motion");
    s.sendKey("Escape");
    ASSERT_TRUE(rowHas(22, "Author   : Purple Motion")) << s.screenText();
    s.sendKey("F2"); // compress and delete: for an archive, pack only
    s.sendKey("Enter");
    ASSERT_TRUE(rowHas(12, "Are You Sure?(Y/n)")) << s.screenText();
    s.type("y");

    // Back in the browser on the first file, with the mark cleared and the author kept.
    ASSERT_TRUE(rowHas(14, "    SONG     ZIP")) << s.screenText();
    ASSERT_TRUE(rowHas(12, "CUT      ZIP")) << s.screenText();
    s.sendKeys({"Down", "Down"});
    ASSERT_TRUE(rowHas(12, "SONG     ZIP")) << s.screenText();
    EXPECT_TRUE(rowHas(22, "Author   : Purple Motion"));
    const std::string zip = (program.modules() / "song.zip").string();
    EXPECT_EQ(commandOutput({"unzip", "-p", zip, "velvet.xm"}), xm.bytes.str());
    EXPECT_EQ(commandOutput({"unzip", "-p", zip, "FILE_ID.DIZ"}),
              "XM<12>: \"" + xm.title + "\"\r\n         By Purple Motion\r\n");
    EXPECT_FALSE(program.moduleExists("FILE_ID.DIZ"));
    EXPECT_FALSE(program.moduleExists(".~song.zip"));
}

// A description read back from the archive is kept when a signal ends the program, as when the
// user quits, and is not reported as one that could not be saved.
TEST_F(PackedInTerminal, ADescriptionReadBackIsKeptAtASignalNotReportedAsLost) {
    const ModuleFixture xm = xmFixture();
    const std::string diz = "XM<12>: \"" + xm.title + "\"\r\n         By Purpel Motion\r\n";
    program.writeSettings(settingsText("zip", "-q", "*.ZIP"));
    program.writeModule("song.zip",
                        archiveBytes({{"velvet.xm", xm.bytes.str()}, {"FILE_ID.DIZ", diz}}));
    TmuxOptions options;
    options.shellAfter = true;
    auto& s = program.start(options);
    ASSERT_TRUE(rowHas(22, "Author   : Purpel Motion")) << s.screenText();
    s.signal(SIGTERM);
    ASSERT_TRUE(s.waitForText("done-143")) << s.screenText();
    EXPECT_FALSE(contains(s.screenText(), "could not be saved")) << s.screenText();
    std::string kept;
    for (const auto& e :
         std::filesystem::directory_iterator(program.programDir() / "state" / "blurbwright"))
        if (e.path().extension() == ".txt") {
            std::ifstream in(e.path(), std::ios::binary);
            kept.append(std::istreambuf_iterator<char>(in), {});
        }
    EXPECT_TRUE(contains(kept, "song.zip\t1\tPurpel Motion\t")) << kept;
}

// A run killed while its archiver updates an archive leaves the copy and FILE_ID.DIZ behind;
// the next batch knows them for its own, removes them and says so, and the update then works
// with no FILE_ID.DIZ of the user's moved aside.
TEST_F(PackedInTerminal, WhatAKilledUpdateLeftTheNextBatchRemoves) {
    const ModuleFixture xm = xmFixture();
    const std::filesystem::path bin = program.programDir() / "bin";
    std::filesystem::create_directories(bin);
    const std::filesystem::path marker = program.programDir() / "killed";
    std::ofstream(bin / "killzip") << "#!/bin/sh\n"
                                   << "if [ ! -e '" << marker.string() << "' ]; then\n"
                                   << "  touch '" << marker.string() << "'\n"
                                   << "  zip \"$@\"; kill -KILL $PPID; sleep 5\n"
                                   << "fi\n"
                                   << "exec zip \"$@\"\n";
    std::filesystem::permissions(bin / "killzip", std::filesystem::perms::owner_all);
    program.writeSettings(settingsText("killzip", "-q", "*.ZIP"));
    program.writeModule("song.zip", archiveBytes({{"velvet.xm", xm.bytes.str()}}));
    TmuxOptions options;
    options.shellAfter = true;
    options.env.emplace_back("PATH", bin.string() + ":/usr/bin:/bin");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        auto& s = run == 0 ? program.start(options) : program.startAnother(options);
        ASSERT_TRUE(s.waitForText("SONG     ZIP")) << s.screenText();
        s.sendKey("F2"); // compress and delete: for an archive, pack only
        s.sendKey("Enter");
        ASSERT_TRUE(s.waitForText("Are You Sure?(Y/n)")) << s.screenText();
        s.type("y");
        if (run == 0) {
            ASSERT_TRUE(s.waitForText("done-137")) << s.screenText();
            EXPECT_TRUE(program.moduleExists(".~song.zip"));
            EXPECT_TRUE(program.moduleExists("FILE_ID.DIZ"));
            continue;
        }
        ASSERT_TRUE(s.waitForText("    SONG     ZIP")) << s.screenText();
        s.signal(SIGTERM);
        ASSERT_TRUE(s.waitForText("done-143")) << s.screenText();
        EXPECT_TRUE(contains(s.screenText(), "Removed .~song.zip, left by a stopped run"))
            << s.screenText();
        EXPECT_TRUE(contains(s.screenText(), "Removed FILE_ID.DIZ, left by a stopped run"));
    }
    EXPECT_FALSE(program.moduleExists(".~song.zip"));
    EXPECT_FALSE(program.moduleExists("FILE_ID.DIZ"));
    EXPECT_FALSE(program.moduleExists("FILE_ID.DIZ.~1~"));
    const std::string zip = (program.modules() / "song.zip").string();
    EXPECT_EQ(commandOutput({"unzip", "-p", zip, "velvet.xm"}), xm.bytes.str());
    EXPECT_NE(commandOutput({"unzip", "-p", zip, "FILE_ID.DIZ"}), "");
}

} // namespace
} // namespace bw::test

#include "batch_fixture.h"

#include <unistd.h>

#include "output/file_id_diz.h"

namespace bw::test {
namespace {

using Words = std::vector<std::string>;

const std::vector<ExitLine> exitScreenLines{{9, "Blurbwright v1.1b"},
                                            {13, "Thank you for using Blurbwright"},
                                            {7, ""},
                                            {11, "Version 1.1b : Released 09-03-95"}};

void expectExitScreen(const std::optional<ProgramExit>& e) {
    ASSERT_TRUE(e.has_value()) << "the batch returned";
    EXPECT_EQ(e->code, 0);
    ASSERT_EQ(e->lines.size(), exitScreenLines.size());
    for (std::size_t i = 0; i < e->lines.size(); ++i) {
        EXPECT_EQ(e->lines[i].text, exitScreenLines[i].text);
        EXPECT_EQ(e->lines[i].attr, exitScreenLines[i].attr);
    }
}

TEST_F(BatchTest, FirstMiddleAndLastDeletedLeaveTheOthersWithTheirRecords) {
    addModules({tagCompressDelete, tagNone, tagCompressDelete, tagNone, tagCompressDelete});
    EXPECT_FALSE(batch());
    EXPECT_EQ(runs(), (std::vector<Words>{{"-a", "song1", "song1.mod", "FILE_ID.DIZ"},
                                          {"-a", "song3", "song3.mod", "FILE_ID.DIZ"},
                                          {"-a", "song5", "song5.mod", "FILE_ID.DIZ"}}));
    for (const char* gone : {"song1.mod", "song3.mod", "song5.mod", "FILE_ID.DIZ"})
        EXPECT_FALSE(exists(gone)) << gone;
    EXPECT_TRUE(exists("song2.mod"));
    EXPECT_TRUE(exists("song4.mod"));
    EXPECT_EQ(recordFiles(), (Words{"song2.mod", "song4.mod"}));
    EXPECT_EQ(program().records[0].author, "Author of song2.mod");
    EXPECT_EQ(program().records[1].author, "Author of song4.mod");
    EXPECT_EQ(h.terminal.suspends, 3);
    EXPECT_EQ(h.terminal.resumes, 3);
    EXPECT_TRUE(h.terminal.messages.empty());
}

// Once the archiver is done, the terminal shows the screen as the batch has it now, never the
// last frame of the browser from before the run.
TEST_F(BatchTest, AfterTheArchiverTheTerminalShowsTheScreenAsItIsNow) {
    addModules({tagCompress});
    h.p().console.attr = 0x4F;
    h.p().console.moveCursor(30, 12);
    h.p().console.write("Are You Sure?(Y/n)");
    h.p().console.present();
    EXPECT_FALSE(batch());
    EXPECT_EQ(h.terminal.resumes, 1);
    EXPECT_EQ(h.terminal.presents, 2) << "once more, at once after the run";
    for (int row = 1; row <= screenRows; ++row)
        EXPECT_EQ(rowText(h.terminal.shown, row), std::string(screenColumns, ' ')) << row;
    EXPECT_EQ(h.terminal.shown.at(30, 12).attr, 0) << "the batch's black";
}

TEST_F(BatchTest, EachRunFindsTheDescriptionOfItsOwnModule) {
    addModules({tagCompress, tagCompressDelete});
    h.p().records[1].author = "   ";
    SongRecord second = h.p().records[1];
    EXPECT_FALSE(batch());
    EXPECT_EQ(dizSeen(), (Words{fileIdDizText(program().records[0]), fileIdDizText(second)}));
    EXPECT_EQ(dizSeen()[1].find("By"), std::string::npos);
}

TEST_F(BatchTest, TwoDeletedAtTheHead) {
    addModules({tagCompressDelete, tagCompressDelete, tagNone});
    EXPECT_FALSE(batch());
    EXPECT_EQ(runs().size(), 2u);
    EXPECT_EQ(recordFiles(), (Words{"song3.mod"}));
    EXPECT_FALSE(exists("song1.mod"));
    EXPECT_FALSE(exists("song2.mod"));
}

TEST_F(BatchTest, EveryFileDeletedEndsWithTheExitScreen) {
    addModules({tagCompressDelete, tagCompressDelete, tagCompressDelete});
    expectExitScreen(batch());
    EXPECT_EQ(runs().size(), 3u);
    for (const char* gone : {"song1.mod", "song2.mod", "song3.mod", "FILE_ID.DIZ"})
        EXPECT_FALSE(exists(gone)) << gone;
    EXPECT_TRUE(program().records.empty());
}

TEST_F(BatchTest, NoMarkWritesAndRunsNothingAndLeavesABlackScreen) {
    addModules({tagNone, tagNone});
    h.p().console.attr = 0x1F;
    h.p().console.write("something");
    EXPECT_FALSE(batch());
    EXPECT_TRUE(runs().empty());
    EXPECT_FALSE(exists("FILE_ID.DIZ"));
    EXPECT_EQ(recordFiles(), (Words{"song1.mod", "song2.mod"}));
    EXPECT_EQ(h.terminal.suspends, 0);
    for (int row = 1; row <= screenRows; ++row)
        for (int col = 1; col <= screenColumns; ++col) {
            const Cell& cell = h.p().console.cell(col, row);
            ASSERT_EQ(cell.ch, ' ');
            ASSERT_EQ(cell.attr, 0);
        }
}

TEST_F(BatchTest, DescriptionOnlyMarksLeaveTheLastOnesFileUnlessAnArchiverRunFollows) {
    addModules({tagDizOnly, tagNone, tagDizOnly});
    h.p().records[2].comment = "   ";
    EXPECT_FALSE(batch());
    EXPECT_TRUE(runs().empty());
    EXPECT_EQ(h.modules.read("FILE_ID.DIZ"), fileIdDizText(program().records[2]));
    EXPECT_EQ(program().records[2].comment, ""); // emptied for good
    EXPECT_EQ(recordFiles(), (Words{"song1.mod", "song2.mod", "song3.mod"}));

    for (int k = 1; k <= 3; ++k) h.p().table[k].tag = k == 3 ? tagCompress : tagDizOnly;
    EXPECT_FALSE(batch());
    EXPECT_FALSE(exists("FILE_ID.DIZ"));
}

TEST_F(BatchTest, AFailingArchiverKeepsItsModuleAndTheBatchGoesOn) {
    useArchiver("fakearc", "case \"$2\" in bad*) echo oops; exit 3;; esac");
    addModule("bad.mod", tagCompressDelete);
    addModule("good.mod", tagCompressDelete);
    h.terminal.key('x');
    // Every file was marked for deletion, but one is still there: the browser comes back.
    EXPECT_FALSE(batch());
    EXPECT_EQ(h.terminal.messages, (Words{"fakearc failed with exit code 3"}));
    EXPECT_EQ(h.terminal.bells, 1);
    EXPECT_TRUE(h.terminal.strokes.empty());
    EXPECT_TRUE(exists("bad.mod"));
    EXPECT_FALSE(exists("good.mod"));
    EXPECT_FALSE(exists("FILE_ID.DIZ"));
    EXPECT_EQ(recordFiles(), (Words{"bad.mod"}));
    EXPECT_EQ(program().records[0].author, "Author of bad.mod");
    EXPECT_EQ(h.terminal.suspends, 2);
    EXPECT_EQ(h.terminal.resumes, 2);
}

TEST_F(BatchTest, AnArchiverEndedByASignalHasFailed) {
    useArchiver("fakearc", "kill -KILL $$");
    addModules({tagCompressDelete, tagCompress});
    h.terminal.keys({key::f1, 'y'}); // an extended key is one whole stroke
    EXPECT_FALSE(batch());
    EXPECT_EQ(h.terminal.messages,
              (Words{"fakearc was ended by signal 9", "fakearc was ended by signal 9"}));
    EXPECT_TRUE(h.terminal.strokes.empty());
    EXPECT_TRUE(exists("song1.mod"));
    EXPECT_FALSE(exists("FILE_ID.DIZ"));
    EXPECT_EQ(recordFiles(), (Words{"song1.mod", "song2.mod"}));
}

TEST_F(BatchTest, AnArchiverThatCannotStartEndsTheProgramWithItsName) {
    addModules({tagDizOnly, tagCompress, tagCompressDelete});
    // A program of that name in the module directory is never run.
    h.modules.write("nosuch", "#!/bin/sh\ntouch RAN\n");
    std::filesystem::permissions(h.modules.path() / "nosuch", std::filesystem::perms::owner_all);
    h.p().settings.archiverProgram = "nosuch";
    h.terminal.key(' ');
    auto e = batch();
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->code, 0);
    ASSERT_EQ(e->lines.size(), 1u);
    EXPECT_EQ(e->lines[0].text, "nosuch not found!");
    EXPECT_FALSE(e->toStderr);
    EXPECT_EQ(h.terminal.messages, (Words{"Doserror 2"}));
    EXPECT_EQ(h.terminal.bells, 1);
    EXPECT_TRUE(h.terminal.strokes.empty());
    EXPECT_FALSE(exists("RAN"));
    EXPECT_FALSE(exists("FILE_ID.DIZ"));
    EXPECT_TRUE(exists("song2.mod"));
    EXPECT_TRUE(exists("song3.mod"));
    EXPECT_TRUE(program().records.empty());
}

TEST_F(BatchTest, ModulesBeforeAnUnstartableArchiverAreAlreadyHandled) {
    addModules({tagCompressDelete, tagCompress});
    // The first run replaces the archiver with a file that is not a program.
    useArchiver("fakearc", "printf 'not a program' > \"$0\"");
    h.terminal.key(' ');
    auto e = batch();
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->lines[0].text, "fakearc not found!");
    EXPECT_EQ(h.terminal.messages, (Words{"Doserror 11"}));
    EXPECT_FALSE(exists("song1.mod"));
    EXPECT_TRUE(exists("song2.mod"));
    EXPECT_EQ(runs().size(), 1u);
}

TEST_F(BatchTest, AnArchiverThatMovesTheFilesIsNoError) {
    useArchiver("fakearc", "rm -f -- \"$2\" FILE_ID.DIZ");
    addModules({tagCompressDelete, tagCompressDelete});
    expectExitScreen(batch());
    EXPECT_FALSE(exists("song1.mod"));
    EXPECT_FALSE(exists("song2.mod"));
    EXPECT_TRUE(h.terminal.messages.empty());
}

TEST_F(BatchTest, FileIdDizThatCannotBeDeletedIsARuntimeError) {
    useArchiver("fakearc", "rm FILE_ID.DIZ; mkdir FILE_ID.DIZ");
    addModules({tagCompressDelete});
    addModules({tagNone});
    auto e = batch();
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->code, 5);
    EXPECT_EQ(e->lines[0].text, "Runtime error 5 at deleting FILE_ID.DIZ.");
    EXPECT_TRUE(e->toStderr);
    EXPECT_TRUE(exists("song1.mod"));
}

TEST_F(BatchTest, FileIdDizAsALinkLeavesItsTargetUntouched) {
    h.modules.write("keep.txt", "precious");
    std::filesystem::create_symlink("keep.txt", h.modules.path() / "FILE_ID.DIZ");
    addModules({tagDizOnly});
    EXPECT_FALSE(batch());
    EXPECT_EQ(h.modules.read("keep.txt"), "precious");
    EXPECT_FALSE(std::filesystem::is_symlink(h.modules.path() / "FILE_ID.DIZ"));

    std::filesystem::remove(h.modules.path() / "FILE_ID.DIZ");
    std::filesystem::create_symlink("keep.txt", h.modules.path() / "FILE_ID.DIZ");
    h.p().table[1].tag = tagCompressDelete;
    addModule("other.mod", tagNone);
    EXPECT_FALSE(batch());
    EXPECT_EQ(h.modules.read("keep.txt"), "precious");
    EXPECT_FALSE(exists("FILE_ID.DIZ"));
}

// An Os whose FILE_ID.DIZ cannot be written, as on a full disk.
class FullDiskOs : public TestOs {
  public:
    WriteResult writeNewFile(const std::string&, std::string_view) override {
        return {WriteResult::write, dos::writeError};
    }
};

TEST_F(BatchTest, AFullDiskEndsTheProgramBeforeTheArchiverRunsOrAModuleGoes) {
    FullDiskOs os;
    os.env["PATH"] = bin.string();
    Program p(os, h.terminal);
    p.settings = h.p().settings;
    addModules({tagCompressDelete});
    p.table = h.p().table;
    p.records = h.p().records;
    p.state.fileCount = 1;
    try {
        executeBatch(p);
        FAIL() << "the batch returned";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 101);
        EXPECT_EQ(e.lines[0].text, "Runtime error 101 at writing FILE_ID.DIZ.");
    }
    EXPECT_TRUE(runs().empty());
    EXPECT_TRUE(exists("song1.mod"));
}

TEST_F(BatchTest, AReadOnlyDirectoryEndsTheProgramAndNoModuleGoes) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
    addModules({tagCompressDelete});
    std::filesystem::permissions(h.modules.path(), std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_exec);
    auto e = batch();
    std::filesystem::permissions(h.modules.path(), std::filesystem::perms::owner_all);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->lines[0].text, "Runtime error 5 at creating FILE_ID.DIZ.");
    EXPECT_TRUE(runs().empty());
    EXPECT_TRUE(exists("song1.mod"));
}

TEST_F(BatchTest, OddFileNamesReachTheArchiverAsTheyAreAndNeverAsOptions) {
    useArchiver("fakearc", "", "-a \"two words\" -b", "-t \"x y\"");
    const char* names[] = {"-rf.mod",         "a;b $(x).mod", "it's \"q\" `x`.mod",
                           "caf\xE9 \xFF.xm", "SONG",         "my.song.xm"};
    for (const char* name : names) addModule(name, tagCompressDelete);
    addModule("keep.mod", tagNone);
    EXPECT_FALSE(batch());
    auto expected = [](const std::string& base, const std::string& file) {
        return Words{"-a", "two words", "-b", base, file, "FILE_ID.DIZ", "-t", "x y"};
    };
    EXPECT_EQ(runs(), (std::vector<Words>{
                          expected("./-rf", "./-rf.mod"), expected("a;b $(x)", "a;b $(x).mod"),
                          expected("it's \"q\" `x`", "it's \"q\" `x`.mod"),
                          expected("caf\xE9 \xFF", "caf\xE9 \xFF.xm"), expected("SONG", "SONG"),
                          expected("my.song", "my.song.xm")}));
    for (const char* name : names) EXPECT_FALSE(exists(name)) << name;
    EXPECT_FALSE(exists("x"));
    EXPECT_EQ(recordFiles(), (Words{"keep.mod"}));
}

} // namespace
} // namespace bw::test

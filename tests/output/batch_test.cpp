/*
 * Marks modules by hand, runs the batch over them with shell scripts as archivers, and checks what
 * remains on disk, in the records and on the terminal. Tests add modules and queue keys first,
 * since a failure message waits for a stroke, then call batch(), which gives an empty optional
 * when the batch returned and a ProgramExit when it ended the program. What the archiver received
 * is read back afterwards from the logs the scripts write. Cases that need a failing disk, a
 * refused rename or a held lock run a second Program over their own Os, and it must copy settings
 * and marks from the harness after those are set up.
 */
#include "batch_fixture.h"

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "file_id_diz/diz_writing.h"
#include "output/batch_lock.h"
#include "output/leftovers.h"

namespace bw::test {
namespace {

using Words = std::vector<std::string>;

const std::vector<ExitLine> exitScreenLines{{9, "Blurbwright v1.1b"},
                                            {13, "Thank you for using Blurbwright"},
                                            {7, ""},
                                            {11, "Version 1.1b : Released 09-03-95"}};

// The two ASSERT checks come before the uses they guard: the optional is tested before it is
// dereferenced, and the sizes before both lists are indexed together.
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
    // An empty optional converts to false, so this states that the batch returned to the browser.
    // It does so because two unmarked modules remain.
    EXPECT_FALSE(batch());
    // The archive word is the module's name without its extension, and the module and FILE_ID.DIZ
    // follow it, so the scripts see the options in $1, the archive in $2 and the module in $3.
    EXPECT_EQ(runs(), (std::vector<Words>{{"-a", "song1", "song1.mod", "FILE_ID.DIZ"},
                                          {"-a", "song3", "song3.mod", "FILE_ID.DIZ"},
                                          {"-a", "song5", "song5.mod", "FILE_ID.DIZ"}}));
    for (const char* gone : {"song1.mod", "song3.mod", "song5.mod", "FILE_ID.DIZ"})
        EXPECT_FALSE(exists(gone)) << gone;
    EXPECT_TRUE(exists("song2.mod"));
    EXPECT_TRUE(exists("song4.mod"));
    EXPECT_EQ(recordFiles(), (Words{"song2.mod", "song4.mod"}));
    // Records must move up together with their files: song2 was at index 1 and is at index 0 once
    // song1 is gone. The author, which names its file, shows that no record was paired with
    // another module.
    EXPECT_EQ(program().records[0].author, "Author of song2.mod");
    EXPECT_EQ(program().records[1].author, "Author of song4.mod");
    // The terminal is given up and taken back once for each archiver run, three times here.
    EXPECT_EQ(h.terminal.suspends, 3);
    EXPECT_EQ(h.terminal.resumes, 3);
    EXPECT_TRUE(h.terminal.messages.empty());
}

// A FILE_ID.DIZ that a killed run recorded goes at the next batch, with a line; one the user
// put in its place since is another file and stays, moved aside and back as any other.
TEST_F(BatchTest, OnlyTheFileAKilledRunLeftIsTakenForItsLeftover) {
    for (bool replaced : {false, true}) {
        SCOPED_TRACE(replaced);
        forgetFiles();
        h.modules.write("FILE_ID.DIZ", "written by a run that was killed");
        // The note is made while the first file is still there, so in the second pass the file
        // written below is a different one under the noted name.
        noteLeftover(h.p(), "FILE_ID.DIZ", true);
        if (replaced) {
            std::filesystem::remove(h.modules.path() / "FILE_ID.DIZ");
            h.modules.write("FILE_ID.DIZ", "the user's own");
        }
        addModules({tagCompress});
        h.terminal.messages.clear();
        EXPECT_FALSE(batch());
        if (replaced) {
            EXPECT_EQ(h.modules.read("FILE_ID.DIZ"), "the user's own");
            EXPECT_EQ(h.terminal.messages,
                      (Words{"FILE_ID.DIZ was moved to FILE_ID.DIZ.~1~ for the batch and is back "
                             "in place"}));
        } else {
            EXPECT_FALSE(exists("FILE_ID.DIZ"));
            EXPECT_EQ(h.terminal.messages, (Words{"Removed FILE_ID.DIZ, left by a stopped run"}));
        }
        std::filesystem::remove(h.modules.path() / "song1.zip");
    }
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
    // The first present is the test's own a few lines up, and the second follows the archiver.
    // Without it the terminal would keep showing the question.
    EXPECT_EQ(h.terminal.presents, 2) << "once more, at once after the run";
    for (int row = 1; row <= screenRows; ++row)
        EXPECT_EQ(rowText(h.terminal.shown, row), std::string(screenColumns, ' ')) << row;
    EXPECT_EQ(h.terminal.shown.at(30, 12).attr, 0) << "the batch's black";
}

TEST_F(BatchTest, EachRunFindsTheDescriptionOfItsOwnModule) {
    addModules({tagCompress, tagCompressDelete});
    // An author of blanks counts as none, so the description must come out without its "By" part.
    h.p().records[1].author = "   ";
    // Copied before the batch because this module is marked for deletion and its record goes with
    // it. The first module is kept, so its record can still be read afterwards.
    SongRecord second = h.p().records[1];
    EXPECT_FALSE(batch());
    EXPECT_EQ(dizSeen(), (Words{fileIdDizText(program().records[0]), fileIdDizText(second)}));
    EXPECT_EQ(dizSeen()[1].find("By"), std::string::npos);
}

TEST_F(BatchTest, TwoDeletedAtTheHead) {
    // Two deletions in a row at the head: once song1 is erased, song2 takes its place, and a walk
    // that simply stepped to the next index would pass over it.
    addModules({tagCompressDelete, tagCompressDelete, tagNone});
    EXPECT_FALSE(batch());
    EXPECT_EQ(runs().size(), 2u);
    EXPECT_EQ(recordFiles(), (Words{"song3.mod"}));
    EXPECT_FALSE(exists("song1.mod"));
    EXPECT_FALSE(exists("song2.mod"));
}

TEST_F(BatchTest, EveryFileDeletedEndsWithTheExitScreen) {
    // With no module left there is nothing to browse, so the batch ends the program instead of
    // returning.
    addModules({tagCompressDelete, tagCompressDelete, tagCompressDelete});
    expectExitScreen(batch());
    EXPECT_EQ(runs().size(), 3u);
    for (const char* gone : {"song1.mod", "song2.mod", "song3.mod", "FILE_ID.DIZ"})
        EXPECT_FALSE(exists(gone)) << gone;
    EXPECT_TRUE(program().records.empty());
}

TEST_F(BatchTest, NoMarkWritesAndRunsNothingAndLeavesABlackScreen) {
    addModules({tagNone, tagNone});
    // A visible colour and some text are put on the screen first, so that the blank cells checked
    // below must come from the batch.
    h.p().console.attr = 0x1F;
    h.p().console.write("something");
    EXPECT_FALSE(batch());
    EXPECT_TRUE(runs().empty());
    EXPECT_FALSE(exists("FILE_ID.DIZ"));
    EXPECT_EQ(recordFiles(), (Words{"song1.mod", "song2.mod"}));
    // With no archiver to run, the terminal is not handed over at all.
    EXPECT_EQ(h.terminal.suspends, 0);
    for (int row = 1; row <= screenRows; ++row)
        for (int col = 1; col <= screenColumns; ++col) {
            const Cell& cell = h.p().console.cell(col, row);
            ASSERT_EQ(cell.ch, ' ');
            ASSERT_EQ(cell.attr, 0);
        }
}

// No FILE_ID.DIZ is overwritten: the one found and each that a description-only mark left are
// moved to numbered names first; the first goes back afterwards and a line says where each is.
TEST_F(BatchTest, DescriptionOnlyMarksKeepEveryFileIdDizTheyWouldOverwrite) {
    // song1's description is written first and moved to ~1~ when song3's needs the name. song3's
    // is the last, so it keeps the plain name. Nothing was there at the start, so there is one
    // move and one message.
    addModules({tagDizOnly, tagNone, tagDizOnly});
    // Blanks in the comment are cleared in the record itself, which is why the expected text below
    // is computed from the record after the batch.
    h.p().records[2].comment = "   ";
    EXPECT_FALSE(batch());
    EXPECT_TRUE(runs().empty());
    EXPECT_EQ(h.modules.read("FILE_ID.DIZ"), fileIdDizText(program().records[2]));
    EXPECT_EQ(h.modules.read("FILE_ID.DIZ.~1~"), fileIdDizText(program().records[0]));
    EXPECT_EQ(program().records[2].comment, ""); // emptied for good
    EXPECT_EQ(recordFiles(), (Words{"song1.mod", "song2.mod", "song3.mod"}));
    EXPECT_EQ(h.terminal.messages,
              (Words{"FILE_ID.DIZ of song1.mod was moved to FILE_ID.DIZ.~1~"}));
    EXPECT_EQ(h.terminal.strokes.size(), 0u) << "no key is awaited";

    // The user's FILE_ID.DIZ is now song3's; ~1~ is taken, so the next free names are used.
    h.terminal.messages.clear();
    // The table counts from 1 and the records from 0, so table[3] belongs to records[2]. song1 and
    // song2 now get a description only, and song3 is packed.
    for (int k = 1; k <= 3; ++k) h.p().table[k].tag = k == 3 ? tagCompress : tagDizOnly;
    EXPECT_FALSE(batch());
    EXPECT_EQ(dizSeen(), (Words{fileIdDizText(program().records[2])}));
    // The file found at the start goes to ~2~. song1's description then moves to ~3~ to make room
    // for song2's, and that one to ~4~ to make room for song3's. After the run song3's own is
    // removed and ~2~ returns to the plain name.
    EXPECT_EQ(h.modules.read("FILE_ID.DIZ"), fileIdDizText(program().records[2]));
    EXPECT_EQ(h.modules.read("FILE_ID.DIZ.~1~"), fileIdDizText(program().records[0]));
    EXPECT_EQ(h.modules.read("FILE_ID.DIZ.~3~"), fileIdDizText(program().records[0]));
    EXPECT_EQ(h.modules.read("FILE_ID.DIZ.~4~"), fileIdDizText(program().records[1]));
    EXPECT_FALSE(exists("FILE_ID.DIZ.~2~")) << "back in place";
    EXPECT_EQ(h.terminal.messages,
              (Words{"FILE_ID.DIZ was moved to FILE_ID.DIZ.~2~ for the batch and is back in place",
                     "FILE_ID.DIZ of song1.mod was moved to FILE_ID.DIZ.~3~",
                     "FILE_ID.DIZ of song2.mod was moved to FILE_ID.DIZ.~4~"}));
}

TEST_F(BatchTest, AFailingArchiverKeepsItsModuleAndTheBatchGoesOn) {
    // The script sees the archive's name in $2, so bad* matches "bad" and exits with 3 before
    // anything is packed, while "good" falls through to the packing body.
    useArchiver("fakearc", "case \"$2\" in bad*) echo oops; exit 3;; esac\n" + packsIntoArchive);
    addModule("bad.mod", tagCompressDelete);
    addModule("good.mod", tagCompressDelete);
    // One failure asks for one key. The empty stroke list checked below shows that it was
    // consumed.
    h.terminal.key('x');
    // Every file was marked for deletion, but one is still there: the browser comes back.
    EXPECT_FALSE(batch());
    EXPECT_EQ(h.terminal.messages,
              (Words{"fakearc failed with exit code 3", "Press any key to go on."}));
    EXPECT_EQ(h.terminal.bells, 1);
    EXPECT_TRUE(h.terminal.strokes.empty());
    EXPECT_TRUE(exists("bad.mod"));
    EXPECT_FALSE(exists("good.mod"));
    EXPECT_FALSE(exists("FILE_ID.DIZ"));
    EXPECT_EQ(recordFiles(), (Words{"bad.mod"}));
    EXPECT_EQ(program().records[0].author, "Author of bad.mod");
    // The failed run counts too: the terminal must come back after it, or its message could not be
    // shown.
    EXPECT_EQ(h.terminal.suspends, 2);
    EXPECT_EQ(h.terminal.resumes, 2);
}

TEST_F(BatchTest, AnArchiverEndedByASignalHasFailed) {
    // $$ is the script's own process, so the archiver itself dies by signal 9 and leaves no exit
    // code to report.
    useArchiver("fakearc", "kill -KILL $$");
    addModules({tagCompressDelete, tagCompress});
    h.terminal.keys({key::f1, 'y'}); // an extended key is one whole stroke
    EXPECT_FALSE(batch());
    EXPECT_EQ(h.terminal.messages,
              (Words{"fakearc was ended by signal 9", "Press any key to go on.",
                     "fakearc was ended by signal 9", "Press any key to go on."}));
    EXPECT_TRUE(h.terminal.strokes.empty());
    // This one was marked for deletion, but an archiver ended by a signal gives no ground for
    // deleting it.
    EXPECT_TRUE(exists("song1.mod"));
    EXPECT_FALSE(exists("FILE_ID.DIZ"));
    EXPECT_EQ(recordFiles(), (Words{"song1.mod", "song2.mod"}));
}

TEST_F(BatchTest, AnArchiverThatCannotStartEndsTheProgramWithItsName) {
    // The description-only mark comes first, so a FILE_ID.DIZ is already in place when the first
    // run needs the name for song2's.
    addModules({tagDizOnly, tagCompress, tagCompressDelete});
    // A program of that name in the module directory is never run.
    h.modules.write("nosuch", "#!/bin/sh\ntouch RAN\n");
    // Made executable so that a lookup in the current directory would succeed and leave the file
    // RAN behind, which is checked below.
    std::filesystem::permissions(h.modules.path() / "nosuch", std::filesystem::perms::owner_all);
    h.p().settings.archiverProgram = "nosuch";
    h.terminal.key(' ');
    // Copied now because the records are empty once the program has ended this way.
    SongRecord first = h.p().records[0];
    auto e = batch();
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->code, 0);
    ASSERT_EQ(e->lines.size(), 2u);
    EXPECT_EQ(e->lines[0].text, "nosuch not found!");
    // The description-only mark's FILE_ID.DIZ was moved aside for the run and is back.
    EXPECT_EQ(e->lines[1].text,
              "FILE_ID.DIZ of song1.mod was moved to FILE_ID.DIZ.~1~ for the batch and is back "
              "in place");
    EXPECT_FALSE(e->toStderr);
    EXPECT_EQ(h.terminal.messages, (Words{"Doserror 2", "Press any key to go on."}));
    EXPECT_EQ(h.terminal.bells, 1);
    EXPECT_TRUE(h.terminal.strokes.empty());
    EXPECT_FALSE(exists("RAN"));
    // song2's description, written for the run that never started, must be gone before song1's can
    // return to the plain name.
    EXPECT_EQ(h.modules.read("FILE_ID.DIZ"), fileIdDizText(first));
    EXPECT_FALSE(exists("FILE_ID.DIZ.~1~"));
    EXPECT_TRUE(exists("song2.mod"));
    // The batch stops at the first archiver that cannot start, so the later deletion mark is not
    // acted on.
    EXPECT_TRUE(exists("song3.mod"));
    EXPECT_TRUE(program().records.empty());
}

TEST_F(BatchTest, ModulesBeforeAnUnstartableArchiverAreAlreadyHandled) {
    // song1 is packed and deleted by a working script. That script then overwrites itself, so
    // song2 meets a file that is executable but has no format the system can run.
    addModules({tagCompressDelete, tagCompress});
    // The first run replaces the archiver with a file that is not a program.
    useArchiver("fakearc", packsIntoArchive + "\nprintf 'not a program' > \"$0\"");
    h.terminal.key(' ');
    auto e = batch();
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->lines[0].text, "fakearc not found!");
    EXPECT_EQ(h.terminal.messages, (Words{"Doserror 11", "Press any key to go on."}));
    EXPECT_FALSE(exists("song1.mod"));
    EXPECT_TRUE(exists("song2.mod"));
    // The log is written by the script itself, so the start that failed for song2 adds no entry.
    EXPECT_EQ(runs().size(), 1u);
}

TEST_F(BatchTest, AnArchiverThatMovesTheFilesIsNoError) {
    // The script removes both the module and FILE_ID.DIZ itself. Finding them gone already must
    // count as done, without a message about an archive that was not made.
    useArchiver("fakearc", "rm -f -- \"$3\" FILE_ID.DIZ");
    addModules({tagCompressDelete, tagCompressDelete});
    expectExitScreen(batch());
    EXPECT_FALSE(exists("song1.mod"));
    EXPECT_FALSE(exists("song2.mod"));
    EXPECT_TRUE(h.terminal.messages.empty());
}

TEST_F(BatchTest, FileIdDizThatCannotBeDeletedIsARuntimeError) {
    // A directory now holds the name, and a plain file delete fails on a directory.
    useArchiver("fakearc", "rm FILE_ID.DIZ; mkdir FILE_ID.DIZ");
    addModules({tagCompressDelete});
    addModules({tagNone});
    auto e = batch();
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->code, 5);
    EXPECT_EQ(e->lines[0].text, "Runtime error 5 at deleting FILE_ID.DIZ.");
    // A runtime error goes to stderr, unlike the "not found!" ending, which has code 0 and does
    // not.
    EXPECT_TRUE(e->toStderr);
    EXPECT_TRUE(exists("song1.mod"));
}

// Whatever holds the name FILE_ID.DIZ is moved aside unopened, so nothing blocks or is
// written through, and it is back in place after the batch.
TEST_F(BatchTest, FileIdDizOfAnyKindIsNeverOpenedAndComesBack) {
    namespace fs = std::filesystem;
    const fs::path diz = h.modules.path() / "FILE_ID.DIZ";
    const struct {
        const char* what;
        // Each entry is built when its turn comes, not when the table is set up, because all four
        // use the same path.
        std::function<void()> make;
        fs::file_type type;
    } cases[] = {
        {"a link to a file", [&] { fs::create_symlink("keep.txt", diz); }, fs::file_type::symlink},
        {"a dangling link", [&] { fs::create_symlink("nowhere/x", diz); }, fs::file_type::symlink},
        {"a pipe", [&] { ASSERT_EQ(mkfifo(diz.c_str(), 0644), 0); }, fs::file_type::fifo},
        {"a directory", [&] { fs::create_directory(diz); }, fs::file_type::directory},
    };
    h.modules.write("keep.txt", "precious");
    // Packed but not deleted, so the same module and record serve for all four passes.
    addModule("pack.mod", tagCompress);
    addModule("other.mod", tagNone);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        // The mark is set again for each pass, so that no pass depends on what the previous batch
        // left in the table.
        h.p().table[1].tag = tagCompress;
        h.terminal.messages.clear();
        EXPECT_FALSE(batch());
        EXPECT_EQ(dizSeen().back(), fileIdDizText(program().records[0]));
        // symlink_status looks at the link and not at its target, so a dangling link is still seen
        // as a link and a moved link is told apart from a copy of its target.
        EXPECT_EQ(fs::symlink_status(diz).type(), c.type);
        EXPECT_FALSE(exists("FILE_ID.DIZ.~1~"));
        EXPECT_EQ(h.modules.read("keep.txt"), "precious");
        EXPECT_EQ(h.terminal.messages,
                  (Words{"FILE_ID.DIZ was moved to FILE_ID.DIZ.~1~ for the batch and is back in "
                         "place"}));
        fs::remove(diz);
    }
    EXPECT_EQ(runs().size(), 4u);
}

// An Os whose FILE_ID.DIZ cannot be written, as on a full disk.
class FullDiskOs : public TestOs {
  public:
    // As on a full disk: the file is made, but not one byte of it is written.
    WriteResult writeNewFile(const std::string& name, std::string_view) override {
        (void)TestOs::writeNewFile(name, "");
        // The name has been created by now, so the batch has an empty file of its own to clear
        // away before the moved one can return. The result names the write step, which gives the
        // words "at writing" and the code 101 below.
        return {WriteResult::write, OsError::ofDos(dos::writeError)};
    }
};

TEST_F(BatchTest, AFullDiskEndsTheProgramBeforeTheArchiverRunsOrAModuleGoes) {
    FullDiskOs os;
    os.env["PATH"] = bin.string();
    Program p(os, h.terminal);
    h.modules.write("FILE_ID.DIZ", "mine");
    addModules({tagCompressDelete});
    // Copies the harness's settings, table and records as they are at this moment, so it has to
    // follow addModules.
    takeMarks(p);
    try {
        executeBatch(p);
        FAIL() << "the batch returned";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 101);
        ASSERT_EQ(e.lines.size(), 2u);
        EXPECT_EQ(e.lines[0].text, "Runtime error 101 at writing FILE_ID.DIZ.");
        EXPECT_EQ(e.lines[1].text,
                  "FILE_ID.DIZ was moved to FILE_ID.DIZ.~1~ for the batch and is back in place");
    }
    // The description is written before the archiver starts, so a failure there leaves the module
    // neither packed nor deleted.
    EXPECT_TRUE(runs().empty());
    EXPECT_TRUE(exists("song1.mod"));
    EXPECT_EQ(h.modules.read("FILE_ID.DIZ"), "mine") << "not the empty one";
    EXPECT_FALSE(exists("FILE_ID.DIZ.~1~"));
}

// A FILE_ID.DIZ that cannot be moved aside is never written over: the program ends first.
class NoRenameOs : public TestOs {
  public:
    OsError renameNew(const std::string&, const std::string&) override {
        // The refusal is reported as error 5, the same code that a read-only directory gives
        // further down.
        return OsError::ofErrno(EACCES);
    }
};

TEST_F(BatchTest, AFileIdDizThatCannotBeMovedAsideEndsTheProgramUntouched) {
    NoRenameOs os;
    os.env["PATH"] = bin.string();
    Program p(os, h.terminal);
    h.modules.write("FILE_ID.DIZ", "mine");
    addModules({tagCompressDelete});
    takeMarks(p);
    auto e = endOf(p, [&] { executeBatch(p); });
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->code, 5);
    // There is one line and no second about a moved file, since the move did not take place.
    ASSERT_EQ(e->lines.size(), 1u);
    EXPECT_EQ(e->lines[0].text, "Runtime error 5 at renaming FILE_ID.DIZ.");
    EXPECT_EQ(h.modules.read("FILE_ID.DIZ"), "mine");
    EXPECT_TRUE(runs().empty());
    EXPECT_TRUE(exists("song1.mod"));
}

TEST_F(BatchTest, AReadOnlyDirectoryEndsTheProgramAndNoModuleGoes) {
    // Permission bits do not stop root, so the failure this test needs would not occur.
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
    addModules({tagCompressDelete});
    // Without the write bit no name can be created in the directory. The execute bit stays so that
    // the files in it can still be reached.
    std::filesystem::permissions(h.modules.path(), std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_exec);
    auto e = batch();
    // Restored before the checks, because a failing ASSERT leaves the test at once and the
    // directory could then not be emptied.
    std::filesystem::permissions(h.modules.path(), std::filesystem::perms::owner_all);
    ASSERT_TRUE(e.has_value());
    // Here the file could not even be made, so the message says "creating", where the full disk
    // gave "writing".
    EXPECT_EQ(e->lines[0].text, "Runtime error 5 at creating FILE_ID.DIZ.");
    EXPECT_TRUE(runs().empty());
    EXPECT_TRUE(exists("song1.mod"));
}

TEST_F(BatchTest, OddFileNamesReachTheArchiverAsTheyAreAndNeverAsOptions) {
    // Quotes group words in both settings: the options become three arguments, -a, "two words" and
    // -b, and the tail becomes two, -t and "x y".
    useArchiver("fakearc", packsIntoArchive, "-a \"two words\" -b", "-t \"x y\"");
    // These cover a leading dash, shell metacharacters, quotes and backticks, bytes that are not
    // valid UTF-8, a name without an extension and a name with two dots.
    const char* names[] = {"-rf.mod",         "a;b $(x).mod", "it's \"q\" `x`.mod",
                           "caf\xE9 \xFF.xm", "SONG",         "my.song.xm"};
    for (const char* name : names) addModule(name, tagCompressDelete);
    addModule("keep.mod", tagNone);
    h.terminal.key(' ');
    EXPECT_FALSE(batch());
    auto expected = [](const std::string& base, const std::string& file) {
        return Words{"-a", "two words", "-b", base, file, "FILE_ID.DIZ", "-t", "x y"};
    };
    // A name that begins with a dash gets "./" in front, on the archive as well as the module, so
    // an archiver cannot take it for an option. The other names pass unchanged, and my.song.xm
    // loses just its last extension.
    EXPECT_EQ(runs(), (std::vector<Words>{
                          expected("./-rf", "./-rf.mod"), expected("a;b $(x)", "a;b $(x).mod"),
                          expected("it's \"q\" `x`", "it's \"q\" `x`.mod"),
                          expected("caf\xE9 \xFF", "caf\xE9 \xFF.xm"), expected("SONG", "SONG"),
                          expected("my.song", "my.song.xm")}));
    // Without an extension the module's name is the archive's: no archive can hold it apart.
    EXPECT_EQ(h.terminal.messages,
              (Words{"SONG kept: SONG cannot be read", "Press any key to go on."}));
    for (const char* name : names) EXPECT_EQ(exists(name), std::string(name) == "SONG") << name;
    EXPECT_FALSE(exists("x"));
    EXPECT_EQ(recordFiles(), (Words{"SONG", "keep.mod"}));
}

// A module that the run changed or replaced (it was the archive itself) is not deleted.
TEST_F(BatchTest, AModuleTheRunChangedIsKept) {
    // The body changes the module in $3, and the last field holds the bytes expected afterwards.
    // The fixture's content has no newline at its end, so the appended "more" follows directly on
    // "song1.mod".
    const struct {
        const char* what;
        const char* body;
        const char* after;
    } cases[] = {
        {"written into", "echo more >> \"$3\"", "module bytes of song1.modmore\n"},
        {"replaced", "rm \"$3\"; echo new > \"$3\"", "new\n"},
        // A new file of the same name, size, bytes and time: only the file itself differs.
        {"replaced by a copy", "cp -p \"$3\" \"$3.new\" && rm \"$3\" && mv \"$3.new\" \"$3\"",
         "module bytes of song1.mod"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        forgetFiles();
        useArchiver("fakearc", c.body);
        // Both modules are kept in each case, so two messages wait and two keys are queued.
        addModules({tagCompressDelete, tagCompressDelete});
        h.terminal.messages.clear();
        h.terminal.keys({'x', 'x'});
        EXPECT_FALSE(batch()) << "kept modules: no exit screen";
        EXPECT_EQ(h.terminal.messages,
                  (Words{"song1.mod was changed by fakearc; kept", "Press any key to go on.",
                         "song2.mod was changed by fakearc; kept", "Press any key to go on."}));
        EXPECT_TRUE(h.terminal.strokes.empty());
        EXPECT_EQ(h.modules.read("song1.mod"), c.after);
        EXPECT_EQ(recordFiles(), (Words{"song1.mod", "song2.mod"}));
    }
}

// An exit status of 0 is not enough to delete a module: its archive must hold it whole.
TEST_F(BatchTest, AModuleIsDeletedOnlyWhenItsArchiveHoldsItByteForByte) {
    // The last field is the end of the message after "song1.zip ". Cutting 22 bytes removes the
    // end record of a zip that has no comment. In "cut after the module" the sum is 30 bytes of
    // local header, 9 for the name song1.mod and the stored content, 30 + 9 + 25 = 64, so the
    // module's data is complete but no directory follows it.
    const struct {
        const char* what;
        const char* body;
        const char* fault;
    } cases[] = {
        {"nothing written", "", "cannot be opened: No such file or directory"},
        {"a plain file", "echo text > \"$2.zip\"", "cannot be read"},
        {"cut short",
         "zip -q \"$2\" \"$3\" FILE_ID.DIZ && head -c 60 \"$2.zip\" > t && mv t \"$2.zip\"",
         "cannot be read by its directory"},
        // The local headers alone still hold the module whole, which standard tools refuse.
        {"no central directory end",
         "zip -q \"$2\" \"$3\" FILE_ID.DIZ && head -c -22 \"$2.zip\" > t && mv t \"$2.zip\"",
         "cannot be read by its directory"},
        {"cut after the module",
         "zip -q -0 -X \"$2\" \"$3\" && head -c $((30 + 9 + $(wc -c < \"$3\"))) \"$2.zip\" > t && "
         "mv t \"$2.zip\"",
         "cannot be read by its directory"},
        {"FILE_ID.DIZ alone", "zip -q \"$2\" FILE_ID.DIZ", "does not hold it"},
        {"other bytes", "mkdir o && echo other > \"o/$3\" && cd o && zip -q \"../$2\" \"$3\"",
         "holds it with other bytes"},
        {"one byte less",
         "mkdir o && head -c -1 \"$3\" > \"o/$3\" && cd o && zip -q \"../$2\" \"$3\"",
         "holds it with other bytes"},
        {"one byte more",
         "mkdir o && { cat \"$3\"; printf x; } > \"o/$3\" && cd o && zip -q \"../$2\" \"$3\"",
         "holds it with other bytes"},
        {"the same length, other bytes",
         "mkdir o && tr m M < \"$3\" > \"o/$3\" && cd o && zip -q \"../$2\" \"$3\"",
         "holds it with other bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        forgetFiles();
        // An archive left by the previous case could satisfy or alter this one, and mkdir would
        // fail on an existing "o". remove_all also takes the directory with its contents and
        // accepts a name that is absent.
        for (const char* leftover : {"song1.zip", "o", "t"})
            std::filesystem::remove_all(h.modules.path() / leftover);
        // With an archiver named zip the archive is checked under song1.zip, although the argument
        // passed is still "song1". The scripts therefore add the extension themselves.
        useArchiver("zip", c.body, "-q");
        addModules({tagCompressDelete});
        h.terminal.messages.clear();
        h.terminal.key('x');
        EXPECT_FALSE(batch()) << "the module is kept: no exit screen";
        EXPECT_EQ(h.terminal.messages, (Words{std::string("song1.mod kept: song1.zip ") + c.fault,
                                              "Press any key to go on."}));
        EXPECT_EQ(h.modules.read("song1.mod"), "module bytes of song1.mod");
        EXPECT_EQ(recordFiles(), (Words{"song1.mod"}));
    }
    // The same archiver packing it whole deletes it.
    forgetFiles();
    std::filesystem::remove(h.modules.path() / "song1.zip");
    // The counterpart to the cases above: it shows that they kept the module because of the
    // archive's content and not because of the archiver's name or options.
    useArchiver("zip", "zip -q \"$2\" \"$3\" FILE_ID.DIZ", "-q");
    addModules({tagCompressDelete, tagNone});
    h.terminal.messages.clear();
    EXPECT_FALSE(batch());
    EXPECT_TRUE(h.terminal.messages.empty());
    EXPECT_FALSE(exists("song1.mod"));
    EXPECT_EQ(recordFiles(), (Words{"song2.mod"}));
}

// A key typed while the archive is checked ends the check: the module and the archive stay,
// and the line says the archive was not checked.
TEST_F(BatchTest, AKeyDuringTheCheckBeforeADeleteKeepsTheModule) {
    useArchiver("zip", "zip -q \"$2\" \"$3\" FILE_ID.DIZ", "-q");
    addModules({tagCompressDelete, tagNone});
    // This key arrives during the check and stops it. The 'x' queued below is a separate stroke
    // that answers the message afterwards.
    h.terminal.keysWhileChecking = 1;
    h.terminal.key('x');
    EXPECT_FALSE(batch()) << "the module is kept: no exit screen";
    EXPECT_EQ(h.terminal.messages, (Words{"song1.mod kept: song1.zip was not checked: stopped",
                                          "Press any key to go on."}));
    // The count has dropped from 1 to 0, so the check did take the key.
    EXPECT_EQ(h.terminal.keysWhileChecking, 0);
    EXPECT_EQ(h.modules.read("song1.mod"), "module bytes of song1.mod");
    EXPECT_TRUE(exists("song1.zip"));
    EXPECT_EQ(recordFiles(), (Words{"song1.mod", "song2.mod"}));
}

TEST_F(BatchTest, AnArchiverThatMayNotBeRunIsDoserror5) {
    writeArchiver("noexec", "");
    // The file is found on the PATH but has no execute bit, which gives error 5 where a missing
    // program gave 2.
    std::filesystem::permissions(bin / "noexec", std::filesystem::perms::owner_read);
    h.p().settings.archiverProgram = "noexec";
    addModules({tagCompressDelete});
    h.terminal.key(' ');
    auto e = batch();
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->lines.at(0).text, "noexec not found!");
    EXPECT_EQ(h.terminal.messages, (Words{"Doserror 5", "Press any key to go on."}));
    EXPECT_TRUE(exists("song1.mod"));
    EXPECT_FALSE(exists("FILE_ID.DIZ"));
}

// Holds the directory's batch lock as another session would; an Os whose pauses can give it up.
class LockedDirectory : public BatchTest {
  protected:
    class PausingOs : public TestOs {
      public:
        void pause(int) override {
            // Read during the pause because the batch clears the screen once it goes on, and the
            // notice could not be seen afterwards.
            if (terminal) noticeWhilePaused = rowText(terminal->shown, 12, 2, 53);
            // The count rises before it is compared, so freeAfter = 3 gives up the lock in the
            // third pause. The default of -1 is not reached, and the lock then stays held for the
            // whole test.
            if (++pauses == freeAfter) other.reset();
        }
        // Held by pointer so that reset() can destroy it in the middle of a wait, which releases
        // the directory.
        std::unique_ptr<FileLock> other = std::make_unique<FileLock>();
        int pauses = 0, freeAfter = -1;
        const ScriptedTerminal* terminal = nullptr;
        std::string noticeWhilePaused; // row 12 as the terminal showed it during the wait
    };
    LockedDirectory() {
        os.env = h.os.env;
        os.terminal = &h.terminal;
        // LockAttempt::held means that this call obtained the lock. From here on a batch in the
        // same directory has to wait, even within this process.
        EXPECT_EQ(os.tryLockDirectory(*os.other), LockAttempt::held);
        program = std::make_unique<Program>(os, h.terminal);
        program->settings = h.p().settings;
        addModules({tagCompress, tagNone});
        // addModules fills the harness's program, so the table and records are copied over
        // afterwards. Both programs work on the same directory.
        program->table = h.p().table;
        program->records = h.p().records;
        program->state.fileCount = 2;
        program->console.attr = 0x1F;
        program->console.write("the browser");
    }
    PausingOs os;
    // Hides the fixture's program(), so the tests below look at this one. runs() still applies, as
    // it reads the log files and not a program.
    std::unique_ptr<Program> program;
};

TEST_F(LockedDirectory, EscGoesBackToTheBrowserWithMarksKept) {
    const Screen before = program->console.screen();
    // The wait takes 'x' and F1 without acting on them and ends at Esc. The 'y' stays in the
    // queue, which accounts for the single stroke checked below.
    h.terminal.keys({'x', key::f1, key::esc, 'y'});
    EXPECT_FALSE(executeBatch(*program));
    // The terminal still shows the notice while the console already holds the old screen again:
    // the batch puts it back without presenting it.
    EXPECT_EQ(rowText(h.terminal.shown, 12, 1, 54),
              " Waiting for another Blurbwright in this directory... ");
    EXPECT_EQ(h.terminal.shown.at(2, 12).attr, 94);
    EXPECT_EQ(program->console.screen().cells, before.cells) << "the screen as it was";
    EXPECT_EQ(program->console.attr, 0x1F);
    EXPECT_EQ(h.terminal.strokes.size(), 1u) << "the keys after Esc are left";
    EXPECT_EQ(program->table[1].tag, tagCompress);
    EXPECT_EQ(program->records.size(), 2u);
    EXPECT_TRUE(runs().empty());
}

TEST_F(LockedDirectory, TheBatchRunsOnceTheOtherIsDone) {
    // An archiver that leaves a process behind, which would keep an inherited lock alive.
    useArchiver("fakearc", "sleep 2 </dev/null >/dev/null 2>&1 &");
    // useArchiver changes the harness's settings, and the constructor copied those earlier, so
    // they have to be copied again.
    program->settings = h.p().settings;
    os.freeAfter = 3;
    // True tells that the batch ran, while the return after Esc is false.
    EXPECT_TRUE(executeBatch(*program));
    EXPECT_EQ(os.pauses, 3);
    EXPECT_EQ(os.noticeWhilePaused, lockNotice);
    EXPECT_EQ(runs().size(), 1u);
    // A session after this batch gets the lock at once.
    FileLock next;
    // The script's background sleep lasts two seconds and is likely still running, so this would
    // fail if that process had inherited the lock.
    EXPECT_EQ(os.tryLockDirectory(next), LockAttempt::held);
}

} // namespace
} // namespace bw::test

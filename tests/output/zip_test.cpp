#include "batch_fixture.h"

#include <algorithm>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "file_id_diz/diz_writing.h"
#include "support/run_command.h"

namespace bw::test {
namespace {

using Words = std::vector<std::string>;

// Standard output of a program run from an argument vector.
std::string capture(const Words& argv) {
    return runCommand(CommandRun{argv}).output;
}

// The names an archive holds, one a line.
Words archiveNames(const std::string& archive) {
    Words names;
    std::string text = capture({"unzip", "-Z1", archive});
    std::size_t start = 0, end;
    while ((end = text.find('\n', start)) != std::string::npos) {
        names.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

std::string archived(const std::string& archive, const std::string& member) {
    return capture({"unzip", "-p", archive, member});
}

class ZipBatch : public BatchTest {
  protected:
    void SetUp() override {
        if (access("/usr/bin/zip", X_OK) != 0 || access("/usr/bin/unzip", X_OK) != 0)
            GTEST_SKIP() << "zip is not installed";
        h.os.env["PATH"] = "/usr/local/bin:/usr/bin:/bin";
        h.p().settings.archiverProgram = "zip";
        h.p().settings.archiverOptions = "-q";
        h.p().settings.archiverTail = "";
    }
    std::vector<std::string> directory() const {
        Words names;
        for (const auto& e : std::filesystem::directory_iterator(h.modules.path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ZipBatch, PacksEachModuleWithItsDescriptionAndDeletesOnlyMark2) {
    addModule("keep.mod", tagCompress);
    addModule("drop.s3m", tagCompressDelete);
    h.p().records[0].style = "Chip";
    h.p().records[1].comment = "Bye";
    EXPECT_FALSE(batch());
    EXPECT_EQ(directory(), (Words{"drop.zip", "keep.mod", "keep.zip"}));
    EXPECT_EQ(archiveNames("keep.zip"), (Words{"keep.mod", "FILE_ID.DIZ"}));
    EXPECT_EQ(archiveNames("drop.zip"), (Words{"drop.s3m", "FILE_ID.DIZ"}));
    const std::string pad(15, ' ');
    EXPECT_EQ(archived("keep.zip", "FILE_ID.DIZ"), "MOD<00>: \"Title of keep.mod" + pad +
                                                       "\"\r\n"
                                                       "         By Author of keep.mod\r\n"
                                                       "         Released :  \r\n"
                                                       "         Chip");
    EXPECT_EQ(archived("drop.zip", "FILE_ID.DIZ"), "S3M<00>: \"Title of drop.s3m" + pad +
                                                       "\"\r\n"
                                                       "         By Author of drop.s3m\r\n"
                                                       "         Bye\r\n");
    EXPECT_EQ(archived("drop.zip", "drop.s3m"), "module bytes of drop.s3m");
    EXPECT_EQ(recordFiles(), (Words{"keep.mod"}));
}

// Letters and shapes of code page 437 are typed text like any other: a field of them alone is
// packed and stays in the description.
TEST_F(ZipBatch, AFieldOfCodePage437LettersAloneIsPackedAndKept) {
    addModule("nordic.mod", tagCompress);
    SongRecord& r = h.p().records[0];
    r.author = "\x8F\x8E\x99"; // ÅÄÖ
    r.style = "\xB0\xB1\xB2";  // ░▒▓
    r.comment = "\xFF";        // a non-breaking blank is still blank
    EXPECT_FALSE(batch());
    const std::string pad(13, ' ');
    EXPECT_EQ(archived("nordic.zip", "FILE_ID.DIZ"), "MOD<00>: \"Title of nordic.mod" + pad +
                                                         "\"\r\n"
                                                         "         By \x8F\x8E\x99\r\n"
                                                         "         Released :  \r\n"
                                                         "         \xB0\xB1\xB2");
    EXPECT_EQ(program().records[0].author, "\x8F\x8E\x99");
    EXPECT_EQ(program().records[0].style, "\xB0\xB1\xB2");
    EXPECT_EQ(program().records[0].comment, "");
}

TEST_F(ZipBatch, NamesThatLookLikeOptionsOrShellCodeArePackedAsFiles) {
    addModule("-rf.mod", tagCompressDelete);
    addModule("a;b $(x).mod", tagCompressDelete);
    addModule("keep.mod", tagNone);
    EXPECT_FALSE(batch());
    EXPECT_EQ(directory(), (Words{"-rf.zip", "a;b $(x).zip", "keep.mod"}));
    EXPECT_EQ(archiveNames("./-rf.zip"), (Words{"-rf.mod", "FILE_ID.DIZ"}));
    EXPECT_EQ(archiveNames("a;b $(x).zip"), (Words{"a;b $(x).mod", "FILE_ID.DIZ"}));
    EXPECT_EQ(archived("a;b $(x).zip", "a;b $(x).mod"), "module bytes of a;b $(x).mod");
}

TEST_F(ZipBatch, ZipThatMovesTheFilesLeavesNothingBehind) {
    h.p().settings.archiverOptions = "-q -m";
    addModule("one.xm", tagCompressDelete);
    addModule("two.xm", tagCompress);
    EXPECT_FALSE(batch());
    EXPECT_EQ(directory(), (Words{"one.zip", "two.zip"}));
    EXPECT_EQ(archiveNames("two.zip"), (Words{"two.xm", "FILE_ID.DIZ"}));
    EXPECT_TRUE(h.terminal.messages.empty());
}

TEST_F(ZipBatch, AZipErrorKeepsTheModule) {
    h.p().settings.archiverOptions = "-q --no-such-option";
    addModule("bad.mod", tagCompressDelete);
    h.terminal.key(' ');
    EXPECT_FALSE(batch());
    ASSERT_EQ(h.terminal.messages.size(), 2u);
    EXPECT_EQ(h.terminal.messages[0].rfind("zip failed with exit code ", 0), 0u);
    EXPECT_EQ(h.terminal.messages[1], "Press any key to go on.");
    EXPECT_TRUE(exists("bad.mod"));
    EXPECT_FALSE(exists("FILE_ID.DIZ"));
    EXPECT_EQ(recordFiles(), (Words{"bad.mod"}));
}

// The user's FILE_ID.DIZ is moved aside for every mark and is back afterwards; the one a
// description-only mark left is kept under a numbered name when a later run needs the name.
TEST_F(ZipBatch, TheUsersFileIdDizSurvivesEveryMarkAndIsBackInPlace) {
    h.modules.write("FILE_ID.DIZ", "mine\r\n");
    addModule("a.mod", tagCompress);
    addModule("b.mod", tagCompressDelete);
    addModule("c.mod", tagDizOnly);
    addModule("d.mod", tagCompress);
    const std::vector<SongRecord> records = h.p().records;
    EXPECT_FALSE(batch());
    EXPECT_EQ(directory(), (Words{"FILE_ID.DIZ", "FILE_ID.DIZ.~2~", "a.mod", "a.zip", "b.zip",
                                  "c.mod", "d.mod", "d.zip"}));
    EXPECT_EQ(h.modules.read("FILE_ID.DIZ"), "mine\r\n");
    EXPECT_EQ(h.modules.read("FILE_ID.DIZ.~2~"), fileIdDizText(records[2]));
    for (const auto& [archive, k] : {std::pair{"a.zip", 0}, {"b.zip", 1}, {"d.zip", 3}})
        EXPECT_EQ(archived(archive, "FILE_ID.DIZ"), fileIdDizText(records[k])) << archive;
    EXPECT_EQ(h.terminal.messages,
              (Words{"FILE_ID.DIZ was moved to FILE_ID.DIZ.~1~ for the batch and is back in place",
                     "FILE_ID.DIZ of c.mod was moved to FILE_ID.DIZ.~2~"}));
}

// An archive of the module's name that is there already (the user's, the module itself, or one
// this batch wrote) is not written into: the module is not packed and keeps its record.
TEST_F(ZipBatch, AnArchiveThatExistsIsNeverWrittenInto) {
    h.modules.write("inside.mod", "packed long ago");
    capture({"zip", "-q", "mine.zip", "inside.mod"});
    std::filesystem::rename(h.modules.path() / "mine.zip", h.modules.path() / "pack.zip");
    capture({"zip", "-q", "mine.zip", "inside.mod"});
    std::filesystem::remove(h.modules.path() / "inside.mod");
    const std::string mine = h.modules.read("mine.zip"), pack = h.modules.read("pack.zip");

    addModule("mine.xm", tagCompressDelete);
    addModule("pack.zip", tagCompressDelete); // listed under *.*
    addModule("song.mod", tagCompress);
    addModule("song.s3m", tagCompressDelete);
    h.modules.write("pack.zip", pack);
    h.terminal.keys({' ', key::f1, 'x'});
    EXPECT_FALSE(batch());
    EXPECT_EQ(h.terminal.messages,
              (Words{"mine.zip already exists; mine.xm not packed", "Press any key to go on.",
                     "pack.zip already exists; pack.zip not packed", "Press any key to go on.",
                     "song.zip already exists; song.s3m not packed", "Press any key to go on."}));
    EXPECT_TRUE(h.terminal.strokes.empty());
    EXPECT_EQ(h.modules.read("mine.zip"), mine);
    EXPECT_EQ(h.modules.read("pack.zip"), pack);
    EXPECT_EQ(archived("pack.zip", "inside.mod"), "packed long ago");
    EXPECT_EQ(archiveNames("song.zip"), (Words{"song.mod", "FILE_ID.DIZ"}));
    EXPECT_EQ(directory(),
              (Words{"mine.xm", "mine.zip", "pack.zip", "song.mod", "song.s3m", "song.zip"}));
    EXPECT_EQ(recordFiles(), (Words{"mine.xm", "pack.zip", "song.mod", "song.s3m"}));
}

// zip packs what it finds and passes over a name it cannot: a module that is gone or no longer
// a file by the batch's turn is not packed, so no archive holds its FILE_ID.DIZ alone.
TEST_F(ZipBatch, AModuleThatIsNoLongerAFileIsNotPacked) {
    addModule("gone.mod", tagCompress);
    addModule("here.mod", tagCompressDelete);
    addModule("pipe.xm", tagCompressDelete);
    addModule("tree.s3m", tagCompress);
    std::filesystem::remove(h.modules.path() / "gone.mod");
    std::filesystem::remove(h.modules.path() / "pipe.xm");
    ASSERT_EQ(mkfifo((h.modules.path() / "pipe.xm").c_str(), 0644), 0);
    std::filesystem::remove(h.modules.path() / "tree.s3m");
    std::filesystem::create_directory(h.modules.path() / "tree.s3m");
    h.terminal.keys({' ', ' ', ' '});
    EXPECT_FALSE(batch());
    EXPECT_EQ(h.terminal.messages,
              (Words{"gone.mod is gone; not packed", "Press any key to go on.",
                     "pipe.xm is not a regular file; not packed", "Press any key to go on.",
                     "tree.s3m is not a regular file; not packed", "Press any key to go on."}));
    EXPECT_EQ(directory(), (Words{"here.zip", "pipe.xm", "tree.s3m"}));
    EXPECT_EQ(archiveNames("here.zip"), (Words{"here.mod", "FILE_ID.DIZ"}));
    EXPECT_EQ(recordFiles(), (Words{"gone.mod", "pipe.xm", "tree.s3m"}));
}

// zip takes the last part of a name for the extension: a base with a point gets ".zip", so
// neither is the archive left without it nor is a module of that name opened as one.
TEST_F(ZipBatch, ABaseWithAPointPacksIntoItsOwnZip) {
    addModule("my.song.xm", tagCompressDelete);
    addModule("tune.xm", tagNone);
    addModule("tune.xm.mod", tagCompress);
    EXPECT_FALSE(batch());
    EXPECT_TRUE(h.terminal.messages.empty()) << h.terminal.messages[0];
    EXPECT_EQ(directory(), (Words{"my.song.zip", "tune.xm", "tune.xm.mod", "tune.xm.zip"}));
    EXPECT_EQ(archiveNames("my.song.zip"), (Words{"my.song.xm", "FILE_ID.DIZ"}));
    EXPECT_EQ(archiveNames("tune.xm.zip"), (Words{"tune.xm.mod", "FILE_ID.DIZ"}));
    EXPECT_EQ(h.modules.read("tune.xm"), "module bytes of tune.xm");
}

// An Os that opens the gate for the first session's zip once it has found the directory locked.
class GateOs : public TestOs {
  public:
    LockAttempt tryLockDirectory(FileLock& lock) override {
        LockAttempt attempt = TestOs::tryLockDirectory(lock);
        if (attempt == LockAttempt::busy) std::ofstream(gate) << "open";
        return attempt;
    }
    std::filesystem::path gate;
};

// Two sessions in one directory: the second waits for the first's batch, so each archive
// holds its own module's description. Without the wait the first session's zip would run
// while the second one's FILE_ID.DIZ lies there.
TEST_F(ZipBatch, TwoSessionsInOneDirectoryEachPackTheirOwnDescription) {
    const std::filesystem::path started = h.configDir / "started", gate = h.configDir / "gate";
    // Each waits ten seconds at most.
    auto writeZip = [&](const std::string& name, const std::string& first,
                        const std::string& until) {
        std::ofstream(bin / name) << "#!/bin/sh\n"
                                  << first << "\nn=0; while [ ! -e '" << until
                                  << "' ] && [ $n -lt 1000 ]; do sleep 0.01; n=$((n+1)); done\n"
                                  << "exec /usr/bin/zip \"$@\"\n";
        std::filesystem::permissions(bin / name, std::filesystem::perms::owner_all);
    };
    // The first session's zip starts, then waits for the gate; the second's opens the gate and
    // waits for the first's archive.
    writeZip("slowzip", ": > '" + started.string() + "'", gate.string());
    writeZip("gatezip", ": > '" + gate.string() + "'", (h.modules.path() / "a.zip").string());
    addModule("a.mod", tagCompress);
    addModule("b.mod", tagNone);
    const std::vector<SongRecord> records = h.p().records;
    h.os.env["PATH"] = bin.string() + ":" + h.os.env["PATH"];

    pid_t second = fork();
    ASSERT_GE(second, 0);
    if (second == 0) {
        for (int i = 0; i < 1000 && !std::filesystem::exists(started); ++i) usleep(10000);
        GateOs os;
        os.env = h.os.env;
        os.gate = gate;
        ScriptedTerminal terminal;
        Program p(os, terminal);
        p.settings = h.p().settings;
        p.settings.archiverProgram = "gatezip";
        p.state.fileCount = 2;
        p.table.resize(2);
        p.table[1] = h.p().table[1];
        p.table[2] = h.p().table[2];
        p.table[1].tag = tagNone;
        p.table[2].tag = tagCompress;
        p.records = records;
        int code = 3;
        try {
            code = executeBatch(p) ? 0 : 1;
        } catch (...) {
        }
        std::ofstream(gate) << "open"; // never leave the first session waiting
        _exit(code);
    }
    h.p().settings.archiverProgram = "slowzip";
    EXPECT_FALSE(batch());
    int status = 0;
    waitpid(second, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(archived("a.zip", "FILE_ID.DIZ"), fileIdDizText(records[0]));
    EXPECT_EQ(archived("b.zip", "FILE_ID.DIZ"), fileIdDizText(records[1]));
    EXPECT_EQ(directory(), (Words{"a.mod", "a.zip", "b.mod", "b.zip"}));
}

} // namespace
} // namespace bw::test

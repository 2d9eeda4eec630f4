#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "catalogue/kept_fixture.h"
#include "file_id_diz/diz_writing.h"

namespace bw::test {
namespace {

// Two Blurbwrights in one directory, each saving only what its user typed.
class TwoInstances : public KeptDescriptions {
  protected:
    void SetUp() override {
        addFiles({"glass.669", "other.mod"});
        store(1, {"Purple", "Techno"});
        a = restarted({"glass.669", "other.mod"});
        b = restarted({"glass.669", "other.mod"});
    }
    std::unique_ptr<Program> a, b;
};

TEST_F(TwoInstances, OneSavingAnotherFileNeverUndoesTheOther) {
    store(*a, 1, {"A-final", "Techno"});
    store(*b, 2, {"B's other"});
    auto next = restarted({"glass.669", "other.mod"});
    EXPECT_EQ(next->records[0].author, "A-final");
    EXPECT_EQ(next->records[0].style, "Techno");
    EXPECT_EQ(next->records[1].author, "B's other");
    // B took A's work into memory with its save.
    EXPECT_EQ(b->records[0].author, "A-final");
    // And A's next save keeps B's.
    store(*a, 1, {"A-final", "Trance"});
    EXPECT_EQ(kept(), header() + "glass.669\t1\tA-final\tTrance\t \t \n" +
                          "other.mod\t1\tB's other\t \t \t \n");
}

TEST_F(TwoInstances, AFieldBothChangedIsTheLaterSavesAndTheOtherFieldsStay) {
    store(*a, 1, {"A-final", "A-style"});
    // B still shows "Purple" and "Techno" for the file; its user types only the author.
    b->state.currentIndex = 1;
    b->editFields[1].loaded = "Purple";
    b->editFields[2].loaded = b->editFields[2].text = "Techno";
    b->editFields[3].loaded = b->editFields[3].text = " ";
    b->editFields[4].loaded = b->editFields[4].text = " ";
    b->editFields[1].text = "B-final";
    storeEditFields(*b);
    EXPECT_EQ(kept(), header() + "glass.669\t1\tB-final\tA-style\t \t \n");
    EXPECT_EQ(b->records[0].style, "A-style");
    // A changes nothing more: its next save takes B's author instead of writing its own.
    store(*a, 2, {"A's other"});
    EXPECT_EQ(a->records[0].author, "B-final");
    EXPECT_EQ(kept(), header() + "glass.669\t1\tB-final\tA-style\t \t \n" +
                          "other.mod\t1\tA's other\t \t \t \n");
}

TEST_F(TwoInstances, AnEntryTheOtherEmptiedStaysEmpty) {
    store(*a, 1, {" ", " "});
    store(*b, 2, {"B's other"});
    EXPECT_EQ(kept(),
              header() + "glass.669\t1\t \t \t \t \n" + "other.mod\t1\tB's other\t \t \t \n");
    EXPECT_EQ(b->records[0].author, " ");
    EXPECT_EQ(b->records[0].style, " ");
}

// Typed again after the other overwrote it, a value goes back into the file; a field only
// passed through saves nothing, so the other's value stays.
TEST_F(TwoInstances, RetypingTheValueTheOtherOverwroteSavesIt) {
    store(*a, 2, {"X"});
    store(*b, 2, {"Y"});
    for (bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed" : "passed through");
        a->state.currentIndex = 2;
        for (int f = 1; f <= 4; ++f) a->editFields[f].loaded = a->editFields[f].text = " ";
        a->editFields[1].loaded = a->editFields[1].text = "X";
        a->editFields[1].typed = typed;
        storeEditFields(*a);
        keepDescriptions(*a);
        EXPECT_EQ(restarted({"glass.669", "other.mod"})->records[1].author, typed ? "X" : "Y");
        EXPECT_EQ(a->records[1].author, typed ? "X" : "Y");
    }
}

// A save fails to write: what it took in from the other is in memory and saved there, so only
// what this one typed is unsaved.
TEST_F(TwoInstances, AfterAFailedWriteOnlyWhatWasTypedIsUnsaved) {
    class FullDisk : public TestOs {
      public:
        OsError replaceStateFile(const std::string&, std::string_view) override {
            return OsError::ofErrno(ENOSPC);
        }
    } full;
    full.env = h.os.env;
    Program c(full, h.terminal);
    addFiles(c, {"glass.669", "other.mod"});
    restoreKeptDescriptions(c);
    store(*b, 2, {"B's other"});
    store(c, 1, {"C's", "Techno"});
    ASSERT_TRUE(keptWritePending(c));
    EXPECT_EQ(c.records[1].author, "B's other");
    EXPECT_EQ(unsavedDescriptions(c), "blurbwright: these descriptions could not be saved (" +
                                          OsError::ofErrno(ENOSPC).text() + "); they belong in " +
                                          keptPath() + ":\n" + header() +
                                          "glass.669\t1\tC's\tTechno\t \t \n");
}

// A moved folder: A's directory is renamed, a new one made at its path, and B
// saves there; A's next save must leave B's file alone and keep its own.
TEST(KeptInMovedDirectories, ASaveInAMovedDirectoryNeverTouchesTheDirectoryAtItsOldPath) {
    Harness h;
    const fs::path d1 = h.modules.path();
    const fs::path bak = d1.string() + ".bak";
    Program a(h.os, h.terminal), b(h.os, h.terminal);
    auto describe = [](Program& p, int k, const std::string& author) {
        p.state.currentIndex = k;
        for (int f = 1; f <= 4; ++f) p.editFields[f].loaded = p.editFields[f].text = " ";
        p.editFields[1].text = author;
        storeEditFields(p);
    };
    auto add = [](Program& p, const std::string& name) {
        std::ofstream(name) << "module bytes";
        SongRecord r;
        r.realName = name;
        p.records.push_back(r);
        p.table.resize(++p.state.fileCount);
        p.table[p.state.fileCount].realName = name;
    };
    add(a, "song.mod");
    add(a, "tune.mod");
    restoreKeptDescriptions(a);
    describe(a, 1, "A's song");

    fs::rename(d1, bak);
    fs::create_directory(d1);
    fs::current_path(d1);
    add(b, "extra.xm");
    restoreKeptDescriptions(b);
    describe(b, 1, "B's extra");

    fs::current_path(bak);
    describe(a, 2, "A's tune");
    auto text = [&h](const fs::path& dir) {
        std::ifstream in(keptFilePath(h.os, dir.string()), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(text(d1),
              "Blurbwright descriptions of " + d1.string() + "\nextra.xm\t1\tB's extra\t \t \t \n");
    EXPECT_EQ(text(bak), "Blurbwright descriptions of " + bak.string() +
                             "\nsong.mod\t1\tA's song\t \t \t \ntune.mod\t1\tA's tune\t \t \t \n");

    // B merges again and keeps its field, with nothing to report at its quit.
    fs::current_path(d1);
    keepDescriptions(b);
    EXPECT_EQ(b.records[0].author, "B's extra");
    EXPECT_EQ(keepBeforeExit(b), "");
    fs::current_path(bak);
    EXPECT_EQ(keepBeforeExit(a), "");
    fs::current_path(d1);
    fs::remove_all(bak);
}

// The kept file changed under a run: a line lost or broken never takes the description of the
// file it was for, when the run saves another file.
TEST_F(KeptDescriptions, ALineLostFromTheFileDuringTheRunIsWrittenAgain) {
    const struct {
        const char* what;
        std::string line; // what stands for a.mod's line
        std::string notice;
    } cases[] = {{"removed", "", ""},
                 {"broken", "a.mod\t1\tA\n", "Kept descriptions damaged: kept aside as "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(stateDir());
        h.p().records.clear();
        h.p().state.fileCount = 0;
        addFiles({"a.mod", "b.mod"});
        store(1, {"A"});
        store(2, {"B"});
        writeKept(header() + c.line + "b.mod\t1\tB\t \t \t \n");
        store(2, {"B2"});
        EXPECT_EQ(kept(), header() + "a.mod\t1\tA\t \t \t \nb.mod\t1\tB2\t \t \t \n");
        EXPECT_EQ(h.p().records[0].author, "A");
        EXPECT_TRUE(h.p().notice.starts_with(c.notice)) << h.p().notice;
    }
}

// Another directory's path can hash alike: its file stays its own, and ours is found under the
// next name, also once the name before it is free again.
TEST_F(KeptDescriptions, AKeptFileNameHeldByAnotherDirectoryIsPassedOver) {
    addFiles({"a.mod"});
    store(1, {"Mine"});
    const std::string first = keptPath();
    const std::string second = first.substr(0, first.size() - 4) + "-2.txt";
    fs::rename(first, second);
    const std::string others =
        "Blurbwright descriptions of /elsewhere\na.mod\t1\tTheirs\t \t \t \n";
    std::ofstream(first, std::ios::binary) << others;
    EXPECT_EQ(keptPath(), second);
    store(1, {"Mine again"});
    EXPECT_EQ(fileText(first), others);
    EXPECT_EQ(fileText(second), header() + "a.mod\t1\tMine again\t \t \t \n");
    fs::remove(first);
    auto p = restarted({"a.mod"});
    EXPECT_EQ(p->records[0].author, "Mine again");
    store(*p, 1, {"Third"});
    EXPECT_FALSE(fs::exists(first));
    EXPECT_EQ(fileText(second), header() + "a.mod\t1\tThird\t \t \t \n");
}

TEST_F(KeptDescriptions, ATemporaryFileLeftByAKilledSaveGoesAtTheNextSave) {
    addFiles({"a.mod"});
    store(1, {"A"});
    const std::string left = keptPath() + ".new-Kq3ZzA";
    std::ofstream(left) << std::string(4096, 'x');
    store(1, {"B"});
    EXPECT_FALSE(fs::exists(left));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(stateDir())) names.push_back(e.path().filename());
    std::vector<std::string> expected = {"descriptions.lock",
                                         fs::path(keptPath()).filename().string()};
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

// An editor's byte order mark and a blank line are no damage.
TEST_F(KeptDescriptions, AByteOrderMarkAndEmptyLinesAreRead) {
    addFiles({"a.mod", "b.mod"});
    writeKept("\xEF\xBB\xBF" + header() + "\na.mod\t1\tA\t \t \t \n\r\n\nb.mod\t1\tB\t \t \t \n");
    auto p = restarted({"a.mod", "b.mod"});
    EXPECT_EQ(p->notice, "");
    EXPECT_EQ(p->records[0].author, "A");
    EXPECT_EQ(p->records[1].author, "B");
    EXPECT_FALSE(fs::exists(keptPath() + ".damaged-1"));
}

// Writing FILE_ID.DIZ empties the blank fields of a record: no change of the user's, so it
// neither undoes another's work nor counts as unsaved.
TEST_F(TwoInstances, FieldsEmptiedForFileIdDizAreNoChange) {
    store(*b, 2, {"B's other"});
    clearBlankFields(a->records[1]);
    ASSERT_EQ(a->records[1].author, "");
    EXPECT_EQ(unsavedDescriptions(*a), "");
    store(*a, 1, {"A-final", "Techno"});
    EXPECT_EQ(kept(), header() + "glass.669\t1\tA-final\tTechno\t \t \n" +
                          "other.mod\t1\tB's other\t \t \t \n");
}

// The real system, watched: each step of a replace in order, and whether another Blurbwright
// could take the lock while the file is written.
class WatchedOs : public TestOs {
  public:
    OsError flushFile(int fd, const std::string& path) override {
        steps.push_back("flush " + fs::path(path).filename().string().substr(0, 25));
        return Os::flushFile(fd, path);
    }
    OsError replaceFile(const std::string& from, const std::string& to) override {
        steps.push_back("rename " + fs::path(from).filename().string().substr(0, 25) + " to " +
                        fs::path(to).filename().string());
        return Os::replaceFile(from, to);
    }
    OsError replaceStateFile(const std::string& path, std::string_view bytes) override {
        int fd = open((fs::path(path).parent_path() / "descriptions.lock").c_str(), O_RDWR);
        lockFree = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0) close(fd);
        return Os::replaceStateFile(path, bytes);
    }
    void pause(int) override { ++pauses; }
    std::vector<std::string> steps;
    bool lockFree = true;
    int pauses = 0;
    int otherHolder = -1;
};

TEST_F(KeptDescriptions, ASaveFlushesTheNewFileBeforeTheRenameAndHoldsTheLockThroughout) {
    WatchedOs os;
    os.env = h.os.env;
    Program p(os, h.terminal);
    addFiles(p, {"a.mod"});
    store(p, 1, {"First"});
    ASSERT_EQ(p.notice, "");
    const std::string name = fs::path(keptPath()).filename().string();
    EXPECT_EQ(os.steps, (std::vector<std::string>{"flush " + (name + ".new-").substr(0, 25),
                                                  "rename " + (name + ".new-").substr(0, 25) +
                                                      " to " + name}));
    EXPECT_FALSE(os.lockFree);

    // While another holds the lock the bottom bar says so at once, and the save is tried again
    // as the keys go on.
    os.otherHolder = open((stateDir() + "/descriptions.lock").c_str(), O_RDWR);
    ASSERT_EQ(flock(os.otherHolder, LOCK_EX | LOCK_NB), 0);
    store(p, 1, {"Second"});
    EXPECT_EQ(p.notice, "Descriptions waiting: another Blurbwright holds the lock");
    EXPECT_EQ(os.pauses, 0);
    ASSERT_NE(p.retryKeptSave, nullptr);
    p.retryKeptSave(p);
    EXPECT_EQ(restarted({"a.mod"})->records[0].author, "First");
    close(os.otherHolder);
    os.otherHolder = -1;
    p.retryKeptSave(p);
    EXPECT_EQ(p.notice, "");
    EXPECT_EQ(p.retryKeptSave, nullptr);
    EXPECT_EQ(restarted({"a.mod"})->records[0].author, "Second");
}

TEST_F(KeptDescriptions, ALooseStateDirectoryIsMadePrivate) {
    addFiles({"a.mod"});
    store(1, {"A"});
    fs::permissions(stateDir(), fs::perms::all);
    EXPECT_EQ(restarted({"a.mod"})->records[0].author, "A");
    EXPECT_EQ(fs::status(stateDir()).permissions() & fs::perms::all, fs::perms::owner_all);
    fs::permissions(stateDir(), fs::perms::all);
    store(1, {"B"});
    EXPECT_EQ(h.p().notice, "");
    EXPECT_EQ(fs::status(stateDir()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(KeptDescriptions, AStateDirectoryThatIsNotTheUsersIsNeverUsed) {
    const struct {
        const char* what;
        bool link;
    } cases[] = {{"another user's", false}, {"a symbolic link", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(stateDir());
        const fs::path real = h.configDir / "elsewhere";
        fs::remove_all(real);
        addFiles({"a.mod"});
        store(1, {"Mine"});
        const std::string before = kept();
        if (c.link) {
            fs::rename(stateDir(), real);
            fs::create_directory_symlink(real, stateDir());
        } else if (chown(stateDir().c_str(), 65534, 65534) != 0) {
            GTEST_SKIP() << "cannot give a directory to another user here";
        }
        const std::string notice = "Descriptions not saved: " + stateDir() + " is not yours";
        auto p = restarted({"a.mod"});
        EXPECT_EQ(p->notice, notice);
        EXPECT_EQ(p->records[0].author, " ");
        store(*p, 1, {"Theirs?"});
        EXPECT_EQ(p->notice, notice);
        EXPECT_TRUE(keptWritePending(*p));
        EXPECT_EQ(
            fileText((c.link ? real : fs::path(stateDir())) / fs::path(keptPath()).filename()),
            before);
        // What could not be saved, for the user to keep by hand.
        EXPECT_EQ(unsavedDescriptions(*p), "blurbwright: these descriptions could not be saved (" +
                                               stateDir() + " is not yours); they belong in " +
                                               keptPath() + ":\n" + header() +
                                               "a.mod\t1\tTheirs?\t \t \t \n");
        if (!c.link) chown(stateDir().c_str(), getuid(), getgid());
        h.p().records.clear();
        h.p().state.fileCount = 0;
    }
}

TEST_F(KeptDescriptions, NothingIsUnsavedAfterSavesThatWorked) {
    addFiles({"a.mod", "b.mod"});
    store(1, {"A"});
    EXPECT_EQ(unsavedDescriptions(h.p()), "");
    EXPECT_FALSE(keptWritePending(h.p()));
}

// A packed module's fields come back from its FILE_ID.DIZ without a save; leaving keeps
// them instead of reporting them as lost.
TEST_F(KeptDescriptions, FieldsReadBackAreKeptOnLeavingNotReportedUnsaved) {
    addFiles({"a.zip", "b.mod"});
    store(2, {"Typed"});
    h.p().records[0].author = "From the DIZ";
    h.p().records[0].date = "12-25-26";
    EXPECT_EQ(keepBeforeExit(h.p()), "");
    EXPECT_EQ(kept(),
              header() + "a.zip\t1\tFrom the DIZ\t \t \t12-25-26\n" + "b.mod\t1\tTyped\t \t \t \n");
}

} // namespace
} // namespace bw::test

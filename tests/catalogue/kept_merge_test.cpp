#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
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
    EXPECT_FALSE(fs::exists(keptPath()));
    store(*b, 2, {"B's other"});
    EXPECT_EQ(kept(), header() + "other.mod\t1\tB's other\t \t \t \n");
    EXPECT_EQ(b->records[0].author, " ");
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
    // Another Blurbwright holds the lock until the first pause.
    void pause(int) override {
        ++pauses;
        if (otherHolder >= 0) close(otherHolder);
        otherHolder = -1;
    }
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

    // A save waits while another holds the lock, then goes on.
    os.otherHolder = open((stateDir() + "/descriptions.lock").c_str(), O_RDWR);
    ASSERT_EQ(flock(os.otherHolder, LOCK_EX | LOCK_NB), 0);
    store(p, 1, {"Second"});
    EXPECT_EQ(p.notice, "");
    EXPECT_GE(os.pauses, 1);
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

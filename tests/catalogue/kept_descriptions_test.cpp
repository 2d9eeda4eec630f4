#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

#include "browser/main_screen.h"
#include "browser/panels.h"
#include "catalogue/kept_descriptions.h"
#include "editor/edit_mode.h"
#include "support/harness.h"

namespace bw::test {
namespace {

namespace fs = std::filesystem;

struct Typed {
    std::string author, style = " ", comment = " ", date = " ";
};

// A directory of modules with a table entry and a blank record per file, and the state
// directory of the harness.
class KeptDescriptions : public ::testing::Test {
  protected:
    // Writes the files into the current directory (a name twice gives two entries of one
    // file, as two patterns do).
    void addFiles(const std::vector<std::string>& names) { addFiles(h.p(), names); }
    void addFiles(Program& p, const std::vector<std::string>& names) {
        for (const auto& name : names) {
            if (!fs::exists(name)) std::ofstream(name) << "module bytes";
            int k = ++p.state.fileCount;
            p.table[k] = FileEntry{};
            p.table[k].realName = name;
            SongRecord r;
            r.realName = name;
            p.records.push_back(r);
        }
        p.state.currentIndex = 1;
    }
    // Types the four fields of file k and stores them, as edit mode does.
    void store(int k, const Typed& t) { store(h.p(), k, t); }
    void store(Program& p, int k, const Typed& t) {
        p.state.currentIndex = static_cast<int16_t>(k);
        p.editFields[1].text = t.author;
        p.editFields[2].text = t.style;
        p.editFields[3].text = t.comment;
        p.editFields[4].text = t.date;
        storeEditFields(p);
    }
    // A program started anew in the directory, its records given their kept descriptions.
    std::unique_ptr<Program> restarted(const std::vector<std::string>& names) {
        auto p = std::make_unique<Program>(h.os, h.terminal);
        addFiles(*p, names);
        restoreKeptDescriptions(*p);
        return p;
    }
    std::string keptPath() { return keptFilePath(h.os, h.modules.path().string()); }
    std::string kept() {
        std::ifstream in(keptPath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void writeKept(const std::string& bytes) {
        fs::create_directories(fs::path(keptPath()).parent_path());
        std::ofstream(keptPath(), std::ios::binary) << bytes;
    }
    std::string header() {
        return "Blurbwright descriptions of " + h.modules.path().string() + "\n";
    }

    Harness h;
};

TEST_F(KeptDescriptions, EveryByteOfTheFieldsComesBackExactly) {
    // A tab, a backslash, a line feed and code page 437 bytes in the fields; a name that is
    // UTF-8 with a blank in it.
    const std::string name = "D\xC3\xA9j\xC3\xA0 vu.s3m";
    addFiles({name, "plain.mod"});
    store(1, {"A\tB\\C\nD", "\x80\xFF", "", "12/31/99"});
    EXPECT_EQ(kept(), header() + "D\\xC3\\xA9j\\xC3\\xA0 vu.s3m\t1\tA\\x09B\\\\C\\x0AD\t"
                                 "\\x80\\xFF\t\t12/31/99\n");
    auto p = restarted({name, "plain.mod"});
    const SongRecord& r = p->records[0];
    EXPECT_EQ(r.author, "A\tB\\C\nD");
    EXPECT_EQ(r.style, "\x80\xFF");
    EXPECT_EQ(r.comment, "");
    EXPECT_EQ(r.date, "12/31/99");
    EXPECT_EQ(p->records[1].author, " ");
    EXPECT_EQ(p->notice, "");
}

TEST_F(KeptDescriptions, TheStateFilesArePrivateAndTheModuleDirectoryGetsNothing) {
    addFiles({"song.mod"});
    store(1, {"Author"});
    struct stat st;
    ASSERT_EQ(stat(fs::path(keptPath()).parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(keptPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::vector<std::string> inModules;
    for (const auto& e : fs::directory_iterator(h.modules.path()))
        inModules.push_back(e.path().filename().string());
    EXPECT_EQ(inModules, std::vector<std::string>{"song.mod"});
    // Only the state directory holds it: no temporary file is left beside it.
    std::vector<std::string> inState;
    for (const auto& e : fs::directory_iterator(fs::path(keptPath()).parent_path()))
        inState.push_back(e.path().string());
    EXPECT_EQ(inState, std::vector<std::string>{keptPath()});
}

TEST_F(KeptDescriptions, TheStateDirectoryFollowsTheEnvironment) {
    const std::string dir = h.modules.path().string();
    h.os.inheritEnv = false;
    h.os.env.erase("XDG_STATE_HOME");
    h.os.env["HOME"] = "/home/u";
    EXPECT_EQ(keptStateDirectory(h.os), "/home/u/.local/state/blurbwright");
    h.os.env["XDG_STATE_HOME"] = "relative/state";
    EXPECT_EQ(keptStateDirectory(h.os), "/home/u/.local/state/blurbwright");
    h.os.env["XDG_STATE_HOME"] = "/var/x";
    EXPECT_EQ(fs::path(keptFilePath(h.os, dir)).parent_path(), "/var/x/blurbwright");
    h.os.env.clear();
    EXPECT_EQ(keptFilePath(h.os, dir), "");
}

TEST_F(KeptDescriptions, TwoDirectoriesWithFilesOfOneNameKeepApart) {
    addFiles({"song.mod"});
    store(1, {"First"});
    const fs::path second = h.modules.path().string() + "-second";
    fs::create_directories(second);
    fs::current_path(second);
    Program other(h.os, h.terminal);
    addFiles(other, {"song.mod"});
    store(other, 1, {"Second"});
    EXPECT_NE(keptFilePath(h.os, second.string()), keptPath());

    auto p = std::make_unique<Program>(h.os, h.terminal);
    addFiles(*p, {"song.mod"});
    restoreKeptDescriptions(*p);
    EXPECT_EQ(p->records[0].author, "Second");
    fs::current_path(h.modules.path());
    EXPECT_EQ(restarted({"song.mod"})->records[0].author, "First");
    fs::remove_all(second);
}

TEST_F(KeptDescriptions, AFileNameTakenByAnotherDirectoryIsNeverShared) {
    const std::string taken = keptPath();
    writeKept("Blurbwright descriptions of /elsewhere\nsong.mod\t1\tTheirs\t \t \t \n");
    EXPECT_NE(keptPath(), taken);
    addFiles({"song.mod"});
    EXPECT_EQ(restarted({"song.mod"})->records[0].author, " ");
    store(1, {"Mine"});
    EXPECT_EQ(restarted({"song.mod"})->records[0].author, "Mine");
    std::ifstream in(taken);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "Blurbwright descriptions of /elsewhere");
}

TEST_F(KeptDescriptions, AFileListedTwiceKeepsADescriptionPerEntry) {
    addFiles({"twice.mod", "twice.mod"});
    store(1, {"One"});
    store(2, {"Two"});
    auto p = restarted({"twice.mod", "twice.mod"});
    EXPECT_EQ(p->records[0].author, "One");
    EXPECT_EQ(p->records[1].author, "Two");
}

TEST_F(KeptDescriptions, EmptiedFieldsLoseTheEntryAndTheLastOneTakesTheFile) {
    addFiles({"a.mod", "b.mod"});
    store(1, {"A"});
    store(2, {"B"});
    store(1, {"  ", "", " ", ""});
    EXPECT_EQ(kept(), header() + "b.mod\t1\tB\t \t \t \n");
    EXPECT_EQ(restarted({"a.mod", "b.mod"})->records[0].author, " ");
    store(2, {" "});
    EXPECT_FALSE(fs::exists(keptPath()));
}

TEST_F(KeptDescriptions, EntriesOfFilesGoneFromDiskGoAtTheNextWriteTheOthersStay) {
    // outside.xm is on disk but not in this table, as when the patterns no longer admit it.
    h.modules.write("outside.xm", "x");
    writeKept(header() + "gone.mod\t1\tG\t \t \t \noutside.xm\t1\tO\t \t \t \n");
    addFiles({"a.mod"});
    store(1, {"A"});
    EXPECT_EQ(kept(), header() + "a.mod\t1\tA\t \t \t \noutside.xm\t1\tO\t \t \t \n");
}

// An Os that cannot list the module directory.
class UnlistableOs : public TestOs {
  public:
    bool entryNames(const std::string&, std::vector<std::string>& names) override {
        names.clear();
        return false;
    }
};

TEST_F(KeptDescriptions, ADirectoryThatCannotBeListedLosesNoEntry) {
    UnlistableOs os;
    os.env = h.os.env;
    Program p(os, h.terminal);
    writeKept(header() + "gone.mod\t1\tG\t \t \t \n");
    addFiles(p, {"a.mod"});
    store(p, 1, {"A"});
    EXPECT_EQ(kept(), header() + "a.mod\t1\tA\t \t \t \ngone.mod\t1\tG\t \t \t \n");
}

TEST_F(KeptDescriptions, ARecordNeverGivenItsDescriptionDoesNotWipeIt) {
    // The table was built while the kept file could not be read: b.mod's record is blank.
    addFiles({"a.mod", "b.mod"});
    writeKept(header() + "b.mod\t1\tB\t \t \t \n");
    store(1, {"A"});
    EXPECT_EQ(kept(), header() + "a.mod\t1\tA\t \t \t \nb.mod\t1\tB\t \t \t \n");
}

TEST_F(KeptDescriptions, AStoreThatChangesNothingWritesNothing) {
    addFiles({"a.mod", "b.mod"});
    store(1, {"A"});
    struct stat before, after;
    ASSERT_EQ(stat(keptPath().c_str(), &before), 0);
    store(1, {"A"});
    // A blank field emptied: the record changed, its kept file did not.
    store(2, {"", " ", "", " "});
    ASSERT_EQ(stat(keptPath().c_str(), &after), 0);
    // Every write renames a new file into place.
    EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(KeptDescriptions, AWriteThatFailsHalfWayLeavesTheOldFileWhole) {
    addFiles({"a.mod", "b.mod"});
    store(1, {"A"});
    const std::string old = kept();
    // Files may not grow past a few bytes more than the old one: the new file is cut short.
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = old.size() + 4;
    setrlimit(RLIMIT_FSIZE, &small);
    store(2, {std::string(32, 'B'), std::string(32, 'S'), std::string(40, 'C')});
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(kept(), old);
    EXPECT_EQ(h.p().notice, "Descriptions not saved: File too large");
    EXPECT_EQ(h.p().records[1].author, std::string(32, 'B'));
    int files = 0;
    for (const auto& e : fs::directory_iterator(fs::path(keptPath()).parent_path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(KeptDescriptions, AnUnwritableStateDirectoryGivesANoticeAndTheNextStoreTriesAgain) {
    // A file where the state directory's parent should be: even root cannot make it.
    const fs::path blocker = h.configDir / "blocked";
    std::ofstream(blocker) << "x";
    h.os.env["XDG_STATE_HOME"] = blocker.string();
    addFiles({"a.mod", "b.mod"});
    store(1, {"A"});
    EXPECT_EQ(h.p().records[0].author, "A");
    EXPECT_EQ(h.p().notice, "Descriptions not saved: Not a directory");
    drawMainScreen(h.p());
    drawRealName(h.p());
    EXPECT_EQ(rowText(h.p().console.screen(), 25, 1, 61),
              " Press Alt-H for help Descriptions not saved: Not a directory");
    for (int c = 23; c <= 79; ++c) EXPECT_EQ(h.p().console.screen().at(c, 25).attr, 30);

    // Fixed meanwhile: a store of a file that did not change still writes what memory holds.
    fs::remove(blocker);
    store(2, {" "});
    EXPECT_EQ(h.p().notice, "");
    EXPECT_EQ(restarted({"a.mod", "b.mod"})->records[0].author, "A");
    drawRealName(h.p());
    const std::string name = h.p().currentEntry().realName;
    EXPECT_EQ(rowText(h.p().console.screen(), 25, 23, 79),
              name + std::string(57 - name.size(), ' '));
}

// An Os whose kept file exists but cannot be read, as after a disk error.
class UnreadableStateOs : public TestOs {
  public:
    OsError readStateFile(const std::string& path, std::size_t limit, std::string& out) override {
        OsError err = Os::readStateFile(path, limit, out);
        if (err.is(ENOENT)) return err;
        out.clear();
        return OsError::ofErrno(EIO);
    }
};

TEST_F(KeptDescriptions, AKeptFileThatCannotBeReadIsNeverReplaced) {
    addFiles({"a.mod"});
    store(1, {"Before"});
    const std::string old = kept();
    UnreadableStateOs os;
    os.env = h.os.env;
    Program p(os, h.terminal);
    addFiles(p, {"a.mod"});
    restoreKeptDescriptions(p);
    EXPECT_EQ(p.notice, "Kept descriptions not read: Input/output error");
    store(p, 1, {"After"});
    EXPECT_EQ(p.notice, "Descriptions not saved: kept file: Input/output error");
    EXPECT_EQ(kept(), old);
}

TEST_F(KeptDescriptions, MalformedKeptFilesGiveWhatIsSafeAndANotice) {
    const std::string damaged = "Kept descriptions damaged: some skipped";
    const std::string good = "a.mod\t1\tA\t \t \t \n";
    const struct {
        std::string what;
        std::function<void()> make;
        std::string notice;
        std::string restored;   // a.mod's author after the start
        std::string afterStore; // the notice once b.mod is stored
    } cases[] = {
        {"empty", [&] { writeKept(""); }, damaged, " ", ""},
        {"garbage", [&] { writeKept("hello\nworld\n"); }, damaged, " ", ""},
        {"binary", [&] { writeKept(header() + std::string("\0\x01\xFF\t\t\n\x1B[2J\n", 11)); },
         damaged, " ", ""},
        {"truncated", [&] { writeKept(header() + good + "b.mod\t1\tB"); }, damaged, "A", ""},
        {"a name twice", [&] { writeKept(header() + good + "a.mod\t1\tX\t \t \t \n"); }, damaged,
         "A", ""},
        {"field too long",
         [&] { writeKept(header() + "a.mod\t1\t" + std::string(33, 'L') + "\t \t \t \n"); },
         damaged, " ", ""},
        {"bad escape", [&] { writeKept(header() + "a.mod\t1\tA\\x4\t \t \t \n"); }, damaged, " ",
         ""},
        {"bad occurrence", [&] { writeKept(header() + "a.mod\t0\tA\t \t \t \n"); }, damaged, " ",
         ""},
        {"a path for a name", [&] { writeKept(header() + "../a.mod\t1\tA\t \t \t \n"); }, damaged,
         " ", ""},
        {"no header", [&] { writeKept(good); }, damaged, "A", ""},
        {"huge",
         [&] {
             writeKept(header() + good);
             fs::resize_file(keptPath(), keptFileLimit + 1);
         },
         "Kept descriptions not read: larger than 16 MB", " ", ""},
        {"a symbolic link",
         [&] {
             const fs::path target = h.configDir / "target.txt";
             std::ofstream(target) << header() << good;
             fs::create_directories(fs::path(keptPath()).parent_path());
             fs::create_symlink(target, keptPath());
         },
         "Kept descriptions not read: a symbolic link", " ", ""},
        {"a directory", [&] { fs::create_directories(keptPath()); },
         "Kept descriptions not read: not a regular file", " ",
         "Descriptions not saved: Is a directory"},
        {"a pipe",
         [&] {
             fs::create_directories(fs::path(keptPath()).parent_path());
             mkfifo(keptPath().c_str(), 0600);
         },
         "Kept descriptions not read: not a regular file", " ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(fs::path(keptPath()).parent_path());
        c.make();
        std::vector<std::string> names = {"a.mod", "b.mod"};
        auto p = std::make_unique<Program>(h.os, h.terminal);
        addFiles(*p, names);
        restoreKeptDescriptions(*p);
        EXPECT_EQ(p->notice, c.notice);
        EXPECT_EQ(p->records[0].author, c.restored);
        store(*p, 2, {"B"});
        EXPECT_EQ(p->notice, c.afterStore);
        if (!c.afterStore.empty()) continue;
        // The next start reads a clean file with what was safe and what was typed.
        auto again = restarted(names);
        EXPECT_EQ(again->notice, "");
        EXPECT_EQ(again->records[0].author, c.restored);
        EXPECT_EQ(again->records[1].author, "B");
    }
    std::ifstream target(h.configDir / "target.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), header() + good);
}

TEST_F(KeptDescriptions, ForgettingRemovesTheFile) {
    addFiles({"a.mod"});
    store(1, {"A"});
    std::string error;
    EXPECT_TRUE(forgetKeptDescriptions(h.os, h.modules.path().string(), error));
    EXPECT_FALSE(fs::exists(keptPath()));
    EXPECT_TRUE(forgetKeptDescriptions(h.os, h.modules.path().string(), error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(restarted({"a.mod"})->records[0].author, " ");
}

} // namespace
} // namespace bw::test

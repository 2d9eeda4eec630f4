#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

#include "browser/main_screen.h"
#include "browser/panels.h"
#include "catalogue/kept_fixture.h"
#include "support/harness.h"
#include "support/peak_memory.h"
#include "support/sanitizer.h"

namespace bw::test {
namespace {

TEST_F(KeptDescriptions, EveryByteOfTheFieldsComesBackExactly) {
    // A tab, a backslash, a line feed, a zero and code page 437 letters in the fields; a name
    // that is UTF-8 with a blank in it and one that is not UTF-8 at all.
    const std::string name = "D\xC3\xA9j\xC3\xA0 vu.s3m";
    // E9 followed by a tab is not valid UTF-8, so this name can be written only with escapes for
    // the bytes concerned.
    const std::string latin1 = "caf\xE9\t.mod";
    addFiles({name, latin1, "plain.mod"});
    // The explicit length of 3 keeps the zero byte and the y, which a plain literal would lose
    // when converted.
    store(1, {"A\tB\\C\nD", "\x80\xFF", std::string("x\0y", 3), "12/31/99"});
    store(2, {"\x84\xE1"});
    // The fields read as their glyphs in any editor; a name keeps its UTF-8.
    EXPECT_EQ(kept(), header() + name +
                          "\t1\tA\u25CBB\\\\C\u25D9D\t\u00C7\u00A0\tx\\x00y\t12/31/99\n" +
                          "caf\\xE9\\x09.mod\t1\t\u00E4\u00DF\t \t \t \n");
    auto p = restarted({name, latin1, "plain.mod"});
    const SongRecord& r = p->records[0];
    EXPECT_EQ(r.author, "A\tB\\C\nD");
    EXPECT_EQ(r.style, "\x80\xFF");
    EXPECT_EQ(r.comment, std::string("x\0y", 3));
    EXPECT_EQ(r.date, "12/31/99");
    EXPECT_EQ(p->records[1].author, "\x84\xE1");
    // plain.mod has no line in the file, so its record keeps the single blank of an entry without
    // a description.
    EXPECT_EQ(p->records[2].author, " ");
    EXPECT_EQ(p->notice, "");
}

// Files written before the fields were UTF-8, and files edited by hand on any system.
TEST_F(KeptDescriptions, EscapesLineEndsOfDosAndLettersTypedInUtf8AreRead) {
    const std::string name = "D\xC3\xA9j\xC3\xA0.s3m";
    addFiles({name, "b.mod", "c.mod"});
    // The first line has escapes for bytes outside ASCII, the second has letters in UTF-8, and the
    // third ends in a bare line feed among lines ending in CR LF. All of them must read alike, and
    // the empty comment field must not shift the date.
    writeKept("Blurbwright descriptions of " + h.modules.path().string() + "\r\n" +
              "D\\xC3\\xA9j\\xC3\\xA0.s3m\t1\tA\\x09B\\\\C\t\\x80\\xFF\t\t12/31/99\r\n" +
              "b.mod\t1\tJ\u00F6rg M\u00E4dchen\t\u2591\u2592\u2593\t \t \r\n" +
              "c.mod\t1\tPlain\t \t \t \n");
    auto p = restarted({name, "b.mod", "c.mod"});
    EXPECT_EQ(p->notice, "");
    EXPECT_EQ(p->records[0].author, "A\tB\\C");
    EXPECT_EQ(p->records[0].style, "\x80\xFF");
    EXPECT_EQ(p->records[0].date, "12/31/99");
    // The literal is split because the hex escape would otherwise swallow the d and c that follow
    // as further digits.
    EXPECT_EQ(p->records[1].author, "J\x94rg M\x84"
                                    "dchen");
    EXPECT_EQ(p->records[1].style, "\xB0\xB1\xB2");
    EXPECT_EQ(p->records[1].date, " ");
    EXPECT_EQ(p->records[2].author, "Plain");
    // Nothing is set aside, so these older and hand-made forms do not count as damage.
    EXPECT_FALSE(fs::exists(keptPath() + ".damaged-1"));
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
    // Only the state directory holds it and the lock of its saves: no temporary file is left.
    std::set<std::string> inState;
    for (const auto& e : fs::directory_iterator(stateDir())) {
        inState.insert(e.path().string());
        // lstat judges a link by itself and not by the file it points to.
        ASSERT_EQ(lstat(e.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << e.path();
    }
    EXPECT_EQ(inState, (std::set<std::string>{keptPath(), stateDir() + "/descriptions.lock"}));
}

TEST_F(KeptDescriptions, TheStateDirectoryFollowsTheEnvironment) {
    const std::string dir = h.modules.path().string();
    // Keeps variables of the process that runs the tests from filling in for those removed below.
    h.os.inheritEnv = false;
    h.os.env.erase("XDG_STATE_HOME");
    h.os.env["HOME"] = "/home/u";
    EXPECT_EQ(keptStateDirectory(h.os), "/home/u/.local/state/blurbwright");
    // A relative path is treated as if the variable were not set, and HOME decides again.
    h.os.env["XDG_STATE_HOME"] = "relative/state";
    EXPECT_EQ(keptStateDirectory(h.os), "/home/u/.local/state/blurbwright");
    h.os.env["XDG_STATE_HOME"] = "/var/x";
    EXPECT_EQ(fs::path(keptFilePath(h.os, dir)).parent_path(), "/var/x/blurbwright");
    h.os.env.clear();
    // With neither variable there is no place for the file, which the empty path expresses.
    EXPECT_EQ(keptFilePath(h.os, dir), "");
}

TEST_F(KeptDescriptions, TwoDirectoriesWithFilesOfOneNameKeepApart) {
    addFiles({"song.mod"});
    store(1, {"First"});
    const fs::path second = h.modules.path().string() + "-second";
    fs::create_directories(second);
    // The second Program is built and used with this as its current directory, so a file of the
    // same name there belongs to another module directory.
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
    // Saved beforehand because the path depends on what lies there: once the file has the header
    // of another directory, keptPath() gives a different name.
    const std::string taken = keptPath();
    writeKept("Blurbwright descriptions of /elsewhere\nsong.mod\t1\tTheirs\t \t \t \n");
    EXPECT_NE(keptPath(), taken);
    addFiles({"song.mod"});
    EXPECT_EQ(restarted({"song.mod"})->records[0].author, " ");
    store(1, {"Mine"});
    EXPECT_EQ(restarted({"song.mod"})->records[0].author, "Mine");
    // Read after both a restore and a store, to show that the other directory's file still has its
    // own header.
    std::ifstream in(taken);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "Blurbwright descriptions of /elsewhere");
}

TEST_F(KeptDescriptions, AFileListedTwiceKeepsADescriptionPerEntry) {
    // The occurrence number tells equal names apart, 1 for the first twice.mod and 2 for the
    // second.
    addFiles({"twice.mod", "twice.mod"});
    store(1, {"One"});
    store(2, {"Two"});
    auto p = restarted({"twice.mod", "twice.mod"});
    EXPECT_EQ(p->records[0].author, "One");
    EXPECT_EQ(p->records[1].author, "Two");
}

// A blank line says that the fields were emptied, so that another Blurbwright that still shows
// them takes that in rather than writing them back.
TEST_F(KeptDescriptions, EmptiedFieldsLeaveABlankLine) {
    addFiles({"a.mod", "b.mod"});
    store(1, {"A"});
    store(2, {"B"});
    store(1, {"  ", "", " ", ""});
    EXPECT_EQ(kept(), header() + "a.mod\t1\t  \t\t \t\nb.mod\t1\tB\t \t \t \n");
    EXPECT_EQ(restarted({"a.mod", "b.mod"})->records[0].author, "  ");
    std::string notice;
    EXPECT_EQ(readKeptDescriptions(h.os, h.modules.path().string(), notice).size(), 1u);
}

TEST_F(KeptDescriptions, EntriesOfFilesGoneFromDiskGoAtTheNextWriteTheOthersStay) {
    // outside.xm is on disk but not in this table, as when the patterns no longer admit it.
    h.modules.write("outside.xm", "x");
    writeKept(header() + "gone.mod\t1\tG\t \t \t \noutside.xm\t1\tO\t \t \t \n");
    addFiles({"a.mod"});
    store(1, {"A"});
    // Presence on disk decides, not presence in the table. The lines come out in name order, so
    // the new entry stands before the one carried over.
    EXPECT_EQ(kept(), header() + "a.mod\t1\tA\t \t \t \noutside.xm\t1\tO\t \t \t \n");
}

TEST_F(KeptDescriptions, ADirectoryMovedDuringTheRunTakesEveryDescriptionToItsNewPath) {
    addFiles({"a.mod", "b.mod"});
    store(1, {"Before"});
    const fs::path moved = h.modules.path().string() + "-moved";
    fs::rename(h.modules.path(), moved);
    store(2, {"After"});
    EXPECT_EQ(h.p().records[0].author, "Before");
    EXPECT_EQ(fileText(keptFilePath(h.os, moved.string())),
              "Blurbwright descriptions of " + moved.string() +
                  "\na.mod\t1\tBefore\t \t \t \nb.mod\t1\tAfter\t \t \t \n");
    auto next = restarted({"a.mod", "b.mod"});
    EXPECT_EQ(next->records[1].author, "After");
    fs::rename(moved, h.modules.path());
}

// An Os that cannot list the module directory.
class UnlistableOs : public TestOs {
  public:
    // Failure comes with an empty list, so a caller that looked only at the names would take all
    // the modules for gone and drop their entries.
    bool entryNames(const std::string&, std::vector<std::string>& names) override {
        names.clear();
        return false;
    }
};

TEST_F(KeptDescriptions, ADirectoryThatCannotBeListedLosesNoEntry) {
    UnlistableOs os;
    // The same environment leads this Program to the same kept file.
    os.env = h.os.env;
    Program p(os, h.terminal);
    writeKept(header() + "gone.mod\t1\tG\t \t \t \n");
    addFiles(p, {"a.mod"});
    store(p, 1, {"A"});
    EXPECT_EQ(kept(), header() + "a.mod\t1\tA\t \t \t \ngone.mod\t1\tG\t \t \t \n");
}

// A kept file near the limit is read, merged and written in little more than its own bytes
// and the new text: the peak of a start and a save, beside the same with no kept file.
TEST_F(KeptDescriptions, ALargeKeptFileCostsAtMostThreeTimesItsSize) {
    if (test::addressSanitizer)
        GTEST_SKIP() << "AddressSanitizer keeps freed memory back, so the peak says nothing here";
    UnlistableOs os; // every entry counts as on disk, so that all of them are written again
    os.env = h.os.env;
    std::string big = header();
    for (int i = 0; big.size() < 15'900'000; ++i)
        big += "module number " + std::to_string(i) +
               ".mod\t1\tAn Author\tA style\tSome comment\t" + "01/02/93\n";
    auto peakKb = [&] {
        return peakGrowthKb([&] {
            Program p(os, h.terminal);
            addFiles(p, {"a.mod", "b.mod"});
            restoreKeptDescriptions(p);
            store(p, 1, {"Typed"});
            if (!p.notice.empty()) throw std::runtime_error(p.notice);
        });
    };
    const long emptyKb = peakKb();
    writeKept(big);
    const long bigKb = peakKb();
    ASSERT_GE(emptyKb, 0);
    ASSERT_GE(bigKb, 0);
    EXPECT_NE(kept().find("a.mod\t1\tTyped\t"), std::string::npos);
    EXPECT_EQ(kept().size(), big.size() + std::string("a.mod\t1\tTyped\t \t \t \n").size());
    const long costKb = bigKb - emptyKb;
    std::printf("a kept file of %zu KiB costs %ld KiB (%.2f times its size)\n", big.size() >> 10,
                costKb, static_cast<double>(costKb) / static_cast<double>(big.size() >> 10));
    EXPECT_LE(costKb, static_cast<long>(3 * (big.size() >> 10)));
}

TEST_F(KeptDescriptions, ARecordNeverGivenItsDescriptionDoesNotWipeIt) {
    // The table was built while the kept file could not be read: b.mod's record is blank.
    addFiles({"a.mod", "b.mod"});
    writeKept(header() + "b.mod\t1\tB\t \t \t \n");
    // b.mod's blank record was neither restored nor stored, so it does not count as emptied, and
    // its line is carried over from the file.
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
    // Exceeding the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
    // the write fails with EFBIG and the error reaches the code being tested.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered, because an ordinary process may raise that again up to the
    // hard one.
    small.rlim_cur = old.size() + 4;
    setrlimit(RLIMIT_FSIZE, &small);
    store(2, {std::string(32, 'B'), std::string(32, 'S'), std::string(40, 'C')});
    // The limit holds for the whole process, so it is lifted before the checks, which may have
    // output of their own to write.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(kept(), old);
    EXPECT_EQ(h.p().notice, "Descriptions not saved: File too large");
    // The typed text stays in memory although the file did not take it, so a later store can still
    // write it.
    EXPECT_EQ(h.p().records[1].author, std::string(32, 'B'));
    // The unfinished new file must be cleared away as well, not just kept from replacing the old
    // one.
    for (const auto& e : fs::directory_iterator(stateDir()))
        EXPECT_EQ(e.path().string().find(".new-"), std::string::npos) << e.path();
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
    // The hint and a blank take 22 columns and the notice 39, which ends at column 61. The notice
    // stands where the file name otherwise would.
    EXPECT_EQ(rowText(h.p().console.screen(), 25, 1, 61),
              " Press Alt-H for help Descriptions not saved: Not a directory");
    for (int c = 23; c <= 79; ++c) EXPECT_EQ(h.p().console.screen().at(c, 25).attr, 30);

    // Fixed meanwhile: a store of a file that did not change still writes what memory holds.
    fs::remove(blocker);
    store(2, {" "});
    // A successful write clears the notice, which gives the bar back to the file name.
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
        // The real read comes first, so a file that does not exist is still reported as missing;
        // other outcomes, success included, turn into an input error.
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
    // A store reads the old file before it replaces it and gives up if that fails, since entries
    // it could not see would be lost.
    EXPECT_EQ(p.notice, "Descriptions not saved: kept file: Input/output error");
    EXPECT_EQ(kept(), old);
}

// A kept file that is not understood in full is never overwritten: it goes aside whole, its
// readable entries are used and written anew.
TEST_F(KeptDescriptions, KeptFilesNotReadInFullAreKeptAsideAndWhatIsSafeIsUsed) {
    // The one intact line. Cases that restore "A" have it beside something damaged or lack only
    // the header, and the file written anew then holds this line and no other.
    const std::string good = "a.mod\t1\tA\t \t \t \n";
    const fs::path target = h.configDir / "target.txt";
    // Each make puts one unusual kept file in place. For a name given twice the first line wins,
    // and 33 letters are one more than the author field holds. kind is the type that the thing set
    // aside must still have, since links, directories and pipes are moved as they are.
    const struct {
        std::string what;
        std::function<void()> make;
        std::string restored; // a.mod's author after the start
        fs::file_type kind = fs::file_type::regular;
    } cases[] = {
        {"empty", [&] { writeKept(""); }, " "},
        {"garbage", [&] { writeKept("hello\nworld\n"); }, " "},
        {"binary", [&] { writeKept(header() + std::string("\0\x01\xFF\t\t\n\x1B[2J\n", 11)); },
         " "},
        {"truncated", [&] { writeKept(header() + good + "b.mod\t1\tB"); }, "A"},
        {"a name twice", [&] { writeKept(header() + good + "a.mod\t1\tX\t \t \t \n"); }, "A"},
        {"field too long",
         [&] { writeKept(header() + "a.mod\t1\t" + std::string(33, 'L') + "\t \t \t \n"); }, " "},
        {"bad escape", [&] { writeKept(header() + "b.mod\t1\tA\\x4\t \t \t \n" + good); }, "A"},
        {"bad occurrence", [&] { writeKept(header() + "a.mod\t0\tA\t \t \t \n"); }, " "},
        {"a path for a name", [&] { writeKept(header() + "../a.mod\t1\tA\t \t \t \n"); }, " "},
        {"a letter code page 437 lacks",
         [&] { writeKept(header() + good + "b.mod\t1\t\u20AC uro\t \t \t \n"); }, "A"},
        {"broken UTF-8", [&] { writeKept(header() + "b.mod\t1\t\xC3(\t \t \t \n" + good); }, "A"},
        {"no header", [&] { writeKept(good); }, "A"},
        {"another aside already",
         [&] {
             // With .damaged-1 taken, the next number is used and the older file stays as it was.
             writeKept(header() + good + "broken\n");
             std::ofstream(keptPath() + ".damaged-1") << "older";
         },
         "A"},
        {"huge",
         [&] {
             writeKept(header() + good);
             // One byte over the limit is enough for nothing to be used, even though the file
             // begins with a good entry.
             fs::resize_file(keptPath(), keptFileLimit + 1);
         },
         " "},
        {"a symbolic link",
         [&] {
             // The link is not followed, although its target would read without trouble; the last
             // check of the test confirms that the target is unchanged.
             std::ofstream(target) << header() << good;
             fs::create_directories(stateDir());
             fs::create_symlink(target, keptPath());
         },
         " ", fs::file_type::symlink},
        {"a directory", [&] { fs::create_directories(keptPath()); }, " ", fs::file_type::directory},
        {"a pipe",
         [&] {
             fs::create_directories(stateDir());
             // Nobody writes to this pipe, so a plain open for reading would block the start.
             mkfifo(keptPath().c_str(), 0644);
         },
         " ", fs::file_type::fifo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Copies set aside by earlier cases would otherwise shift the number expected for this
        // one.
        fs::remove_all(stateDir());
        c.make();
        // Worked out before the restore, which itself creates a file of such a name.
        const bool secondAside = fs::exists(keptPath() + ".damaged-1");
        const std::string aside = keptPath() + (secondAside ? ".damaged-2" : ".damaged-1");
        // Other kinds are not read here; opening the pipe would hang the test.
        const std::string original = c.kind == fs::file_type::regular ? kept() : "";
        std::vector<std::string> names = {"a.mod", "b.mod"};
        auto p = std::make_unique<Program>(h.os, h.terminal);
        addFiles(*p, names);
        restoreKeptDescriptions(*p);
        EXPECT_EQ(p->notice, "Kept descriptions damaged: kept aside as " +
                                 fs::path(aside).filename().string());
        EXPECT_EQ(p->records[0].author, c.restored);
        // The whole of it aside, only the owner's; what was safe in a new file at once.
        ASSERT_EQ(fs::symlink_status(aside).type(), c.kind);
        if (c.kind == fs::file_type::regular) {
            EXPECT_EQ(fileText(aside), original);
            EXPECT_EQ(fs::status(aside).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::owner_write);
        }
        if (secondAside) {
            EXPECT_EQ(fileText(keptPath() + ".damaged-1"), "older");
        }
        // What could be rescued is already written by the restore, without waiting for a store;
        // where nothing could be, the text is empty.
        EXPECT_EQ(kept(), c.restored == "A" ? header() + good : "");

        // Storing the second entry must keep the rescued first one and clear the notice about the
        // damage.
        store(*p, 2, {"B"});
        EXPECT_EQ(p->notice, "");
        // The next start reads a clean file with what was safe and what was typed.
        auto again = restarted(names);
        EXPECT_EQ(again->notice, "");
        EXPECT_EQ(again->records[0].author, c.restored);
        EXPECT_EQ(again->records[1].author, "B");
    }
    EXPECT_EQ(fileText(target.string()), header() + good);
}

TEST_F(KeptDescriptions, ForgettingRemovesTheFile) {
    addFiles({"a.mod"});
    store(1, {"A"});
    EXPECT_FALSE(forgetKeptDescriptions(h.os, h.modules.path().string()));
    EXPECT_FALSE(fs::exists(keptPath()));
    EXPECT_FALSE(forgetKeptDescriptions(h.os, h.modules.path().string()));
    EXPECT_EQ(restarted({"a.mod"})->records[0].author, " ");
}

} // namespace
} // namespace bw::test

#include "batch_fixture.h"

#include "driver/driver.h"

namespace bw::test {
namespace {

using Words = std::vector<std::string>;

// Whole cycles: scan, marks, Enter and yes, the batch, the rescan.
class BatchCycle : public BatchTest {
  protected:
    BatchCycle() {
        h.writeDefaultSettings("fakearc", "-a");
        for (const char* name : {"one.mod", "two.mod", "three.mod"})
            h.modules.write(name, std::string(1084, '\0'));
    }
    // Runs cycles until the key script runs out; the ProgramExit, if the program ended.
    std::optional<ProgramExit> run() { return runUntilScriptEnds(h.p()); }
};

TEST_F(BatchCycle, DeletedModulesLoseTheirRecordsAndTheOthersKeepTheirDescriptions) {
    // In name order: one, three, two. Give "three" an author, mark "one" for deletion.
    h.terminal.key(key::down);
    h.terminal.key(key::tab);
    h.terminal.type("Kept Author");
    h.terminal.keys({key::tab, key::up, key::f2, key::enter, 'y'});
    EXPECT_FALSE(run());
    EXPECT_EQ(runs(), (std::vector<Words>{{"-a", "one", "one.mod", "FILE_ID.DIZ"}}));
    EXPECT_FALSE(exists("one.mod"));
    EXPECT_FALSE(exists("FILE_ID.DIZ"));
    EXPECT_TRUE(program().state.rescanning);
    EXPECT_EQ(recordFiles(), (Words{"three.mod", "two.mod"}));
    EXPECT_EQ(program().records[0].author, "Kept Author");
    EXPECT_EQ(program().state.fileCount, 2);
    for (int k = 1; k <= 2; ++k) EXPECT_EQ(program().table[k].tag, tagNone);
}

TEST_F(BatchCycle, ASurvivorOfAFailedArchiverComesBackWithItsRecord) {
    useArchiver("fakearc", "case \"$2\" in two*) exit 3;; esac\n" + packsIntoArchive);
    h.terminal.keys({key::f6, key::enter, 'y', ' '});
    EXPECT_FALSE(run());
    EXPECT_EQ(h.terminal.messages,
              (Words{"fakearc failed with exit code 3", "Press any key to go on."}));
    EXPECT_EQ(recordFiles(), (Words{"two.mod"}));
    EXPECT_TRUE(exists("two.mod"));
    EXPECT_FALSE(exists("one.mod"));
}

TEST_F(BatchCycle, EveryFileDeletedEndsWithTheExitScreen) {
    h.terminal.keys({key::f6, key::enter, 'y'});
    auto e = run();
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->code, 0);
    ASSERT_FALSE(e->lines.empty());
    EXPECT_EQ(e->lines[0].text, "Blurbwright v1.1b");
    EXPECT_EQ(runs().size(), 3u);
}

// Under "*.*" the user's FILE_ID.DIZ and the backups are not listed, so no mark can reach
// them: every module packed and deleted ends the program with them as they were.
TEST_F(BatchCycle, UnderEveryFilePatternsFileIdDizAndItsBackupsCannotBeMarked) {
    h.writeSettings("fakearc\r\n\r\n-a\r\n\r\n*.*\r\n\r\n\r\n");
    h.modules.write("FILE_ID.DIZ", "the user's own");
    h.modules.write("file_id.diz.~1~", "an older one");
    h.terminal.keys({key::f6, key::enter, 'y'});
    auto e = run();
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->lines.at(0).text, "Blurbwright v1.1b");
    EXPECT_EQ(runs(), (std::vector<Words>{{"-a", "one", "one.mod", "FILE_ID.DIZ"},
                                          {"-a", "three", "three.mod", "FILE_ID.DIZ"},
                                          {"-a", "two", "two.mod", "FILE_ID.DIZ"}}));
    for (const auto& diz : dizSeen()) EXPECT_NE(diz, "the user's own");
    EXPECT_EQ(h.modules.read("FILE_ID.DIZ"), "the user's own");
    EXPECT_EQ(h.modules.read("file_id.diz.~1~"), "an older one");
}

// The options as the settings file holds them: a quoted empty word between two others is
// an argument of its own, as a shell would pass it.
TEST_F(BatchCycle, AnEmptyQuotedWordAmongTheOptionsReachesTheArchiverAsAnEmptyArgument) {
    h.writeSettings("fakearc\r\n\r\n-a \"\" -b\r\n\r\n*.MOD\r\n\r\n\"\" -z\r\n");
    h.terminal.keys({key::f1, key::enter, 'y'});
    EXPECT_FALSE(run());
    EXPECT_EQ(runs(),
              (std::vector<Words>{{"-a", "", "-b", "one", "one.mod", "FILE_ID.DIZ", "", "-z"}}));
}

// Another session's batch holds the directory: Esc leaves the wait for the browser, where the
// marks are as they were and nothing was run or rescanned.
TEST_F(BatchCycle, EscWhileAnotherBatchRunsGoesBackToTheBrowserWithMarksKept) {
    FileLock other;
    ASSERT_EQ(h.os.tryLockDirectory(other), LockAttempt::held);
    h.terminal.keys({key::f1, key::enter, 'y', key::esc});
    EXPECT_FALSE(run());
    EXPECT_TRUE(runs().empty());
    EXPECT_FALSE(program().state.rescanning);
    EXPECT_EQ(program().table[1].tag, tagCompress);
    EXPECT_EQ(rowText(h.terminal.shown, 12, 1, 16), "\x01   ONE      MOD") << "marked, current";
}

} // namespace
} // namespace bw::test

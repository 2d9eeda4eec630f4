/*
 * Checks that typed descriptions outlive the run they were typed in, through a file kept for the
 * module directory. A test queues keys, runs a Program until it exits or the script ends, and then
 * reads the kept file, or starts a second Program on the same Os and reads the Author field off
 * its screen. The Os and the directory are the state the runs share, so whatever a case changes in
 * them must be undone before the next run.
 */
#include <filesystem>
#include <fstream>
#include <functional>

#include "batch_fixture.h"
#include "catalogue/kept_descriptions.h"
#include "driver/driver.h"
#include "support/program_end.h"

namespace bw::test {
namespace {

namespace fs = std::filesystem;

// Whole runs of the program in one directory; descriptions typed in one run are looked for
// in the next.
class KeptAcrossStops : public BatchTest {
  protected:
    KeptAcrossStops() {
        h.writeDefaultSettings("fakearc", "-a");
        for (const char* name : {"one.mod", "two.mod", "three.mod"})
            h.modules.write(name, std::string(1084, '\0'));
    }
    static std::optional<ProgramExit> run(Program& p) { return runUntilScriptEnds(p); }
    // In name order the files are one, three, two: types an author for "three".
    void typeAuthor(const std::string& author) {
        h.terminal.keys({key::down, key::tab});
        h.terminal.type(author);
        h.terminal.key(key::tab);
    }
    // A new run in the directory that moves to file `index`; its Author field as drawn.
    std::string authorShownAt(int index) {
        // A terminal and Program of its own, so that nothing typed earlier can reach the screen
        // except through the disk. The index counts from 1: file 2 takes one press of the down
        // key.
        ScriptedTerminal terminal;
        for (int i = 1; i < index; ++i) terminal.key(key::down);
        Program p(h.os, terminal);
        EXPECT_FALSE(run(p));
        // Columns 12 to 43 are both included, which gives the 32 characters that padded() makes.
        return rowText(p.console.screen(), 22, 12, 43);
    }
    std::string keptPath() { return keptFilePath(h.os, h.modules.path().string()); }
    std::string kept() { return fileBytes(keptPath()); }
    std::string header() {
        return "Blurbwright descriptions of " + h.modules.path().string() + "\n";
    }
};

std::string padded(const std::string& text) {
    // The text may have 32 characters at most, as the subtraction is unsigned. "Kept Author" has
    // 11 and gets 21 blanks.
    return text + std::string(32 - text.size(), ' ');
}

TEST_F(KeptAcrossStops, WhatWasTypedIsBackAfterEveryWayOut) {
    const struct {
        std::string what;
        std::function<void()> prepare;
        std::vector<KeyCode> keys;
        std::string firstLine;
    } cases[] = {
        {"the quit question", [] {}, {key::esc, 'y'}, "Blurbwright v1.1b"},
        {"an archiver that is not found",
         [&] { h.os.env["PATH"] = (h.configDir / "nothing").string(); },
         {key::f1, key::enter, 'y', ' '},
         "fakearc not found!"},
        {"a FILE_ID.DIZ that cannot be written",
         [&] { h.os.failNewFilesWith = dos::accessDenied; },
         {key::f3, key::enter, 'y'},
         "Runtime error 5 at creating FILE_ID.DIZ."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops what the case before kept, so an author found below was saved by this run.
        fs::remove_all(h.configDir / "state");
        h.program = std::make_unique<Program>(h.os, h.terminal);
        c.prepare();
        typeAuthor("Kept Author");
        for (KeyCode k : c.keys) h.terminal.key(k);
        auto e = run(h.p());
        ASSERT_TRUE(e.has_value());
        ASSERT_FALSE(e->lines.empty());
        EXPECT_EQ(e->lines[0].text, c.firstLine);
        // Undoes both kinds of prepare() before the new runs below, which use the same Os.
        h.os.env["PATH"] = bin.string();
        h.os.failNewFilesWith = 0;
        EXPECT_EQ(authorShownAt(2), padded("Kept Author"));
        // The neighbour must stay empty: the author belongs to "three" alone.
        EXPECT_EQ(authorShownAt(1), padded(""));
    }
}

TEST_F(KeptAcrossStops, ADeletedModuleLosesItsEntryAtOnceOneThatFailedKeepsIt) {
    // The archiver of "two" sees the kept file as it is after "one" went.
    const fs::path seen = h.configDir / "seen.txt";
    // The second argument is the archive's name, so only "two" fails, after copying the kept file;
    // "one" goes on to the normal packing commands.
    useArchiver("fakearc", "case \"$2\" in two*) cat '" + keptPath() + "' > '" + seen.string() +
                               "'; exit 3;; esac\n" + packsIntoArchive);
    fs::create_directories(fs::path(keptPath()).parent_path());
    // The stream is a temporary and closes at the end of this statement, so the whole file is on
    // disk before the program starts.
    std::ofstream(keptPath()) << header() << "one.mod\t1\tOne\t \t \t \n"
                              << "three.mod\t1\tThree\t \t \t \n"
                              << "two.mod\t1\tTwo\t \t \t \n";
    // Marks for deletion: one and two.
    h.terminal.keys({key::f2, key::down, key::down, key::f2, key::enter, 'y', ' '});
    EXPECT_FALSE(run(h.p()));
    EXPECT_FALSE(exists("one.mod"));
    EXPECT_TRUE(exists("two.mod"));
    const std::string after =
        header() + "three.mod\t1\tThree\t \t \t \n" + "two.mod\t1\tTwo\t \t \t \n";
    EXPECT_EQ(fileBytes(seen), after);
    EXPECT_EQ(kept(), after);
}

TEST_F(KeptAcrossStops, ARescanGivesNewRecordsTheirKeptDescriptionsAndLeavesTheOthers) {
    // The archiver brings a new module and rewrites the kept file behind the program's back.
    useArchiver("fakearc", "printf '' > new.mod\nprintf '%sone.mod\\t1\\tDisk One\\t \\t \\t "
                           "\\nnew.mod\\t1\\tKept New\\t \\t \\t \\n' '" +
                               header() + "' > '" + keptPath() + "'");
    // Types into "one", then marks "two", so that the batch has something to run the archiver for.
    h.terminal.keys({key::tab});
    h.terminal.type("Memory One");
    h.terminal.keys({key::tab, key::down, key::down, key::f1, key::enter, 'y'});
    EXPECT_FALSE(run(h.p()));
    ASSERT_EQ(recordFiles(),
              (std::vector<std::string>{"new.mod", "one.mod", "three.mod", "two.mod"}));
    EXPECT_EQ(program().records[0].author, "Kept New");
    // The kept file now says "Disk One" for this module, but a record that was already in memory
    // wins over it.
    EXPECT_EQ(program().records[1].author, "Memory One");
}

} // namespace
} // namespace bw::test

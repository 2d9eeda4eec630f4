#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "browser/browse_keys.h"
#include "browser/panels.h"
#include "browser/walk.h"
#include "catalogue/catalogue_fixtures.h"
#include "support/harness.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// A folder the system refuses, as it refuses one without permission to anyone but root.
class RefusingOs : public test::TestOs {
  public:
    OsError changeDirectory(const std::string& path) override {
        if (path == refused) return OsError::ofErrno(EACCES);
        return TestOs::changeDirectory(path);
    }
    OsError listFolders(std::vector<DirFolder>& folders) override {
        if (unreadable && currentDirectory().ends_with("/" + *unreadable))
            return OsError::ofErrno(EACCES);
        return TestOs::listFolders(folders);
    }
    std::string refused;
    std::optional<std::string> unreadable;
};

struct Walked {
    test::Harness h;
    RefusingOs os;
    std::unique_ptr<Program> program;

    Walked() {
        os.exePath = h.os.exePath;
        os.env = h.os.env;
        fs::create_directories("ROCK");
        fs::create_directories("pop");
        std::ofstream("top.mod") << "not much of a module";
        std::ofstream("pop/song.mod") << "not much either";
        program = std::make_unique<Program>(os, h.terminal);
        test::usePatterns(*program, "*.MOD");
        program->walk.start = program->walk.shown = os.currentDirectory();
        openCurrentDirectory(*program);
    }
    void press(KeyCode k) {
        program->state.lastKey = k;
        program->state.keyMessage.clear();
        handleBrowseKey(*program);
    }
};

// A folder that cannot be entered or read says why on the bottom bar; the browser stays.
TEST(Walk, AFolderThatCannotBeEnteredOrReadSaysSoAndStays) {
    const struct {
        const char* what;
        bool enter, read;
    } cases[] = {{"cannot be entered", false, true}, {"cannot be read", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Walked w;
        if (!c.enter) w.os.refused = "ROCK";
        if (!c.read) w.os.unreadable = "ROCK";
        Program& p = *w.program;
        const std::string start = p.walk.shown;
        ASSERT_EQ(p.state.folderCount, 2);
        EXPECT_EQ(p.state.currentIndex, 1) << "on the first file";
        w.press(key::home);
        ASSERT_EQ(p.currentFolder()->realName, "ROCK");
        w.press(key::enter);
        EXPECT_EQ(bottomBarText(p).substr(0, 23), "ROCK: Permission denied");
        EXPECT_EQ(p.walk.shown, start);
        EXPECT_EQ(w.os.currentDirectory(), start);
        EXPECT_EQ(p.currentFolder()->realName, "ROCK");
        // The next key clears the message; the row's name comes back.
        w.press(key::down);
        EXPECT_EQ(bottomBarText(p).substr(0, 3), "pop");
    }
}

// showFile, as a find uses it: into a directory by a path from the start, onto the file.
TEST(Walk, ShowFileEntersTheDirectoryAndPutsTheCursorOnTheFile) {
    Walked w;
    Program& p = *w.program;
    const std::string start = p.walk.shown;
    ASSERT_TRUE(showFile(p, "pop", "song.mod"));
    EXPECT_EQ(p.walk.shown, start + "/pop");
    ASSERT_TRUE(p.onFile());
    EXPECT_EQ(p.currentEntry().realName, "song.mod");
    ASSERT_TRUE(showFile(p, start, "top.mod"));
    EXPECT_EQ(p.walk.shown, start);
    EXPECT_EQ(p.currentEntry().realName, "top.mod");
    EXPECT_FALSE(showFile(p, "gone", "x.mod"));
    EXPECT_EQ(p.walk.shown, start);
    EXPECT_EQ(bottomBarText(p).substr(0, 10), start.substr(0, 10));
}

} // namespace
} // namespace bw

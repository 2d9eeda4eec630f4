#include <gtest/gtest.h>

#include <filesystem>

#include "browser/walk.h"
#include "driver/driver.h"
#include "formats/kind_builders.h"
#include "program/screen_layout.h"
#include "settings/settings_reader.h"
#include "support/archive_builder.h"
#include "support/browse_fixture.h"
#include "support/settings_text.h"

namespace bw {
namespace {

using test::expectCells;

// A folder of two modules and a subfolder whose module has the word in its title; keys go
// through the real browse loop.
struct FindPromptTest : ::testing::Test {
    test::Harness h;
    Program& p = h.p();
    ScriptedTerminal& t = h.terminal;
    std::string top;

    void SetUp() override {
        std::filesystem::current_path(h.modules.path());
        h.writeSettings(test::settingsText("zip", "-q", std::string(test::nineKinds) + ",*.ZIP"));
        auto mod = [](const std::string& title) {
            return test::kindBuilder("MOD").make({.title = title, .names = {"kick"}});
        };
        h.modules.write("alpha.mod", mod("Alpha"));
        h.modules.write("beta.mod", mod("Beta"));
        h.modules.write("pack.zip",
                        test::archiveBytes({{"one.mod", mod("One")}, {"two.mod", mod("Two")}}));
        std::filesystem::create_directory(h.modules.path() / "sub");
        h.modules.write("sub/velvet.mod", mod("Velvet Morning"));
        top = p.os.currentDirectory();
        p.walk.start = p.walk.shown = top;
        readSettings(p);
        openCurrentDirectory(p);
    }
    void run() { EXPECT_THROW(browseLoop(p), ScriptEnded); }
};

TEST_F(FindPromptTest, ThePromptStandsOnTheBottomBarAndEscLeavesItUnasked) {
    const int column = layout::realNameColumn;
    for (bool esc : {false, true}) {
        SCOPED_TRACE(esc);
        SetUp();
        t.key(key::altF);
        t.type("velv");
        if (esc) t.key(key::esc);
        run();
        if (esc) {
            expectCells(t.shown, column, layout::bottomBarRow, "alpha.mod ", attr::bottomBar);
            EXPECT_EQ(p.walk.shown, top);
            EXPECT_EQ(p.state.findText, "");
        } else {
            expectCells(t.shown, column, layout::bottomBarRow, "Find: velv ", attr::bottomBar);
            EXPECT_EQ(t.shown.cursorColumn, column + 10);
            EXPECT_EQ(t.shown.cursorRow, layout::bottomBarRow);
        }
    }
}

TEST_F(FindPromptTest, AKeyPressedWhileItRunsStopsTheFindAndThenActs) {
    // With a pause the find runs to its end and lands below; Up while it runs stops it, and
    // Up then goes to the folder row.
    for (bool keyWaiting : {false, true}) {
        SCOPED_TRACE(keyWaiting);
        SetUp();
        t.key(key::altF);
        t.type("MORNING");
        t.key(key::enter);
        if (keyWaiting)
            t.key(key::up);
        else
            t.pause();
        run();
        EXPECT_EQ(p.walk.shown, keyWaiting ? top : top + "/sub");
        EXPECT_EQ(p.state.currentIndex, keyWaiting ? 0 : 1);
        EXPECT_EQ(p.state.keyMessage, "");
    }
}

// Inside a pack the walk goes on after the pack; a file found beside it leaves the pack.
TEST_F(FindPromptTest, FromInsideAPackTheFindGoesOnAfterThePack) {
    const struct {
        std::string text, shown, row;
    } cases[] = {{"morning", "/sub", "velvet.mod"}, {"alpha", "", "alpha.mod"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SetUp();
        ASSERT_EQ(p.table[3].realName, "pack.zip");
        t.keys({key::down, key::down, key::enter});
        run();
        ASSERT_EQ(p.walk.pack, "pack.zip");
        t.key(key::altF);
        t.type(c.text);
        t.key(key::enter);
        t.pause();
        run();
        EXPECT_EQ(p.walk.pack, "");
        EXPECT_EQ(p.walk.shown, top + c.shown);
        ASSERT_TRUE(p.onFile());
        EXPECT_EQ(p.currentEntry().realName, c.row);
    }
}

} // namespace
} // namespace bw

#include <gtest/gtest.h>

#include "catalogue/kept_descriptions.h"
#include "driver/driver.h"
#include "editor/edit_mode.h"
#include "formats/module_fixtures.h"
#include "support/browse_fixture.h"

namespace bw {
namespace {

using test::expectCells;

// Browsing 15 files whose song text has 31 lines; keys go through the real browse loop.
struct EditModeTest : ::testing::Test {
    test::Harness h;
    Program& p = h.p();
    ScriptedTerminal& t = h.terminal;
    void SetUp() override { reset(15); }
    void reset(int files) {
        test::fillFiles(p, files);
        test::fillSongText(p, 31);
        t.strokes.clear();
        t.bells = 0;
    }
    // Runs the browse loop until the script ends; the keys are strokes or typed text.
    void run(std::initializer_list<KeyCode> keys) {
        t.keys(keys);
        EXPECT_THROW(browseLoop(p), ScriptEnded);
    }
    SongRecord& record(int k) { return p.records[k - 1]; }
};

TEST_F(EditModeTest, FunctionKeysMoveToOtherFilesAndRestartOnTheAuthorField) {
    using namespace key;
    const struct {
        int files, from;
        KeyCode key;
        int to;
        bool moves;
    } cases[] = {
        {15, 1, f1, 1, false},  {15, 5, f1, 4, true},   {15, 15, f2, 15, false},
        {15, 5, f2, 6, true},   {15, 12, f3, 2, true},  {15, 11, f3, 1, true},
        {15, 1, f3, 1, true},   {15, 5, f4, 15, true},  {15, 4, f4, 14, true},
        {15, 15, f4, 15, true}, {15, 7, f5, 1, true},   {15, 1, f5, 1, true},
        {15, 7, f6, 15, true},  {15, 15, f6, 15, true}, {1, 1, f2, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "key " << int(c.key) << " from " << c.from);
        reset(c.files);
        p.state.currentIndex = c.from;
        p.state.songScroll = 12;
        // Down to the style field, the key, then "Z" into whatever field is current.
        run({tab, down, c.key, 'Z', tab});
        EXPECT_EQ(p.state.currentIndex, c.to);
        if (c.moves) {
            EXPECT_EQ(p.state.songScroll, 8);
            EXPECT_EQ(record(c.to).author, "Z");
            EXPECT_EQ(record(c.to).style, " ");
        } else {
            EXPECT_EQ(p.state.songScroll, 12);
            EXPECT_EQ(record(c.to).style, "Z");
        }
    }
}

TEST_F(EditModeTest, WhatIsTypedIsKeptOnTheFileItWasTypedFor) {
    using namespace key;
    run({tab, 'B', 'o', 'b', f2, 'A', 'n', 'n', down, 'P', 'o', 'p', f1, tab});
    EXPECT_EQ(p.state.currentIndex, 1);
    EXPECT_EQ(record(1).author, "Bob");
    EXPECT_EQ(record(1).style, " ");
    EXPECT_EQ(record(2).author, "Ann");
    EXPECT_EQ(record(2).style, "Pop");
    expectCells(t.shown, 12, 22, "Bob" + std::string(29, ' '), 75);
}

TEST_F(EditModeTest, EnterDownAndUpCycleTheFourFields) {
    using namespace key;
    const struct {
        std::vector<KeyCode> moves;
        int field; // the field that then takes "x1": 1 author, 2 style, 3 comment, 4 date
    } cases[] = {
        {{}, 1},
        {{enter}, 2},
        {{down, down}, 3},
        {{enter, enter, enter}, 4},
        {{enter, enter, enter, enter}, 1},
        {{up}, 4},
        {{down, up}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.moves));
        reset(3);
        t.key(tab);
        for (KeyCode k : c.moves) t.key(k);
        run({'x', '1', tab});
        const SongRecord& r = record(1);
        EXPECT_EQ(r.author, c.field == 1 ? "x1" : " ");
        EXPECT_EQ(r.style, c.field == 2 ? "x1" : " ");
        EXPECT_EQ(r.comment, c.field == 3 ? "x1" : " ");
        EXPECT_EQ(r.date, c.field == 4 ? "x1" : " ");
        EXPECT_EQ(p.state.currentIndex, 1); // Enter never leaves for the batch here
    }
}

TEST_F(EditModeTest, TabTypeEnterTypeEscStoresBothAndDoesNotAskToQuit) {
    using namespace key;
    // A "Y" after Esc would end the program if Esc had asked to quit.
    run({tab, 'J', 'o', enter, 'S', 'k', 'a', esc, 'Y'});
    EXPECT_EQ(record(1).author, "Jo");
    EXPECT_EQ(record(1).style, "Ska");
    EXPECT_FALSE(p.state.editMode);
    expectCells(t.shown, 12, 22, "Jo" + std::string(30, ' '), 75);
    expectCells(t.shown, 12, 23, "Ska" + std::string(29, ' '), 75);
}

TEST_F(EditModeTest, NationalLettersAndPastesTypeIntoTheField) {
    using namespace key;
    t.key(tab);
    t.type("J\x94rg M\x84"
           "dchen");
    t.key(enter);
    t.paste("Synth\xE1pop");
    t.key(tab);
    EXPECT_THROW(browseLoop(p), ScriptEnded);
    EXPECT_EQ(record(1).author, "J\x94rg M\x84"
                                "dchen");
    EXPECT_EQ(record(1).style, "Synth\xE1pop");
    expectCells(t.shown, 12, 22,
                "J\x94rg M\x84"
                "dchen" +
                    std::string(20, ' '),
                75);
    EXPECT_EQ(t.bells, 0);
}

TEST_F(EditModeTest, TheMouseMovesToAFileOrAFieldAndStoresFirst) {
    using namespace key;
    using A = MouseReport::Action;
    h.modules.write("FILE0008.MOD", test::modFixture().bytes.str()); // 31 names to scroll
    p.state.currentIndex = 5;
    t.key(tab);
    t.type("Ann");
    t.click(20, 14); // the list row of file 7
    t.type("Bob");
    t.click(14, 24); // the comment field
    t.type("C");
    t.mouse(A::wheelDown, 20, 10); // over the list: on to file 8
    t.click(65, 23);               // the date field
    t.type("1996");
    t.mouse(A::wheelDown, 60, 10); // over the song text
    t.click(14, 21);               // the title is no field: the date stays, and as after any scroll
    t.type("!");                   // the first key typed replaces its value
    t.key(tab);
    EXPECT_THROW(browseLoop(p), ScriptEnded);
    EXPECT_EQ(record(5).author, "Ann");
    EXPECT_EQ(record(7).author, "Bob");
    EXPECT_EQ(record(7).comment, "C");
    EXPECT_EQ(record(8).date, "!");
    EXPECT_EQ(p.state.currentIndex, 8);
    EXPECT_EQ(p.state.songScroll, 9);
    EXPECT_FALSE(p.state.editMode);
}

TEST_F(EditModeTest, AClickOnAnotherFieldKeepsWhatWasTypedOnDiskAtOnce) {
    h.modules.write("FILE0005.MOD", "module bytes");
    p.state.currentIndex = 5;
    t.key(key::tab);
    t.type("Ann");
    t.click(14, 24); // the comment field
    // The script ends in the comment field, as when the program is killed there.
    EXPECT_THROW(browseLoop(p), ScriptEnded);
    std::string notice;
    auto kept = readKeptDescriptions(h.os, h.modules.path().string(), notice);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].realName, "FILE0005.MOD");
    EXPECT_EQ(kept[0].author, "Ann");
}

TEST_F(EditModeTest, TheValueFieldsBrightenWhileEditing) {
    t.key(key::tab);
    EXPECT_THROW(browseLoop(p), ScriptEnded); // stops inside edit mode, at its first key
    EXPECT_EQ(t.shown.palette[4], (Rgb{24, 24, 40}));
    reset(15);
    run({key::tab, key::tab});
    EXPECT_EQ(t.shown.palette[4], (Rgb{12, 12, 20}));
}

TEST_F(EditModeTest, MarksTheCurrentFile) {
    using namespace key;
    const struct {
        std::vector<KeyCode> keys;
        TagMark tag;
        const char* author;
    } cases[] = {
        // A mark ends the field, so "Z" then replaces the author's blank.
        {{f9}, tagCompress, "Z"},
        {{f10}, tagCompressDelete, "Z"},
        {{f9, f8}, tagNone, "Z"},
        // F7 neither marks nor leaves the field: "Z" is inserted before the blank.
        {{f7}, tagNone, "Z "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.keys.back()));
        reset(15);
        t.key(tab);
        for (KeyCode k : c.keys) t.key(k);
        run({'Z', tab});
        EXPECT_EQ(p.table[1].tag, c.tag);
        EXPECT_EQ(p.state.currentIndex, 1);
        EXPECT_EQ(t.shown.at(1, 12).ch, c.tag == tagNone ? ' ' : static_cast<uint8_t>(c.tag));
        EXPECT_EQ(record(1).author, c.author);
    }
}

TEST_F(EditModeTest, SongTextScrollsWithinItsBounds) {
    using namespace key;
    const struct {
        KeyCode down, up;
        int downs, ups, scroll;
    } cases[] = {{pgDn, pgUp, 30, 0, 24},
                 {ctrlPgDn, ctrlPgUp, 30, 0, 24},
                 {pgDn, pgUp, 30, 30, 8},
                 {ctrlPgDn, ctrlPgUp, 5, 2, 11},
                 {pgDn, ctrlPgUp, 0, 3, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scroll);
        reset(15);
        t.key(tab);
        for (int i = 0; i < c.downs; ++i) t.key(c.down);
        for (int i = 0; i < c.ups; ++i) t.key(c.up);
        run({tab});
        EXPECT_EQ(p.state.songScroll, c.scroll);
        EXPECT_EQ(p.state.currentIndex, 1);
    }
}

TEST_F(EditModeTest, TheDateFieldTakesEightCharacters) {
    using namespace key;
    run({tab, up, '1', '2', '3', '4', '5', '6', '7', '8', '9', tab});
    EXPECT_EQ(record(1).date, "12345678");
    EXPECT_EQ(t.bells, 1);
    expectCells(t.shown, 65, 23, "12345678", 75);
}

TEST_F(EditModeTest, LeavingTheHelpWithAnArrowTypesNothing) {
    using namespace key;
    record(1).author = "Old";
    run({tab, altH, right, tab});
    EXPECT_EQ(record(1).author, "Old");
    // After the help the field starts afresh: the first character replaces the value.
    run({tab, right, altH, left, 'N', 'e', 'w', tab});
    EXPECT_EQ(record(1).author, "New");
}

TEST_F(EditModeTest, HelpText) {
    const struct {
        int attr;
        std::string text;
    } lines[] = {
        {15, "Enter, \x19 -    Next Element"},
        {15, "\x18 - Previous Element"},
        {7, "F1  -    Previous File"},
        {7, "F2  -        Next File"},
        {7, "F3  -        PgUp File"},
        {7, "F4  -        PgDn File"},
        {7, "F5  -        Home File"},
        {7, "F6  -         End File"},
        {7, "F7  -           Unused"},
        {7, "F8  -        Untag One"},
        {7, "F9  -     Compress+Diz"},
        {7, "F10 - Compress+Diz+Del"},
        {15, "TAB, ESC  - Toggle Out of Edit Mode"},
        {15, "Ctrl+Pg\x18\x19 Pg,\x18\x19 - Scroll Song Text"},
        {7, "Alt-P     - Play/Stop Module"},
    };
    drawHelp(p, helpLines(editKeys()));
    const Screen& s = p.console.screen();
    for (int i = 0; i < 15; ++i) {
        expectCells(s, 44, 5 + i, lines[i].text, lines[i].attr);
        expectCells(s, 44 + lines[i].text.size(), 5 + i,
                    std::string(37 - lines[i].text.size(), ' '), 15);
    }
    p.console.moveCursor(1, 25);
    EXPECT_EQ(s.cursorRow, 25); // the whole screen is the window again
}

} // namespace
} // namespace bw

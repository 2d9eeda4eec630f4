/*
 * Feeds keys, mouse reports and pastes to the browse screen's key handler and checks the state it
 * leaves: the current file, the tags and the song text's scroll position. A key goes in either
 * directly, as the last key in the state, or as a stroke queued at the harness terminal and read
 * through the console first; mouse reports, pastes and letters take the second way. A scroll
 * position of 8 marks a freshly loaded song text, so tests that must tell a reload from no reload
 * start from 12. File positions count from 1, the records behind them from 0.
 */
#include <gtest/gtest.h>

#include "browser/browse_keys.h"
#include "browser/panels.h"
#include "platform/console_layer.h"
#include "support/browse_fixture.h"

namespace bw {
namespace {

using test::expectCells;

// The harness is declared before the reference into it, since members are initialised in that
// order and `p` would otherwise be bound through an object not yet built.
struct BrowseTest : ::testing::Test {
    test::Harness h;
    Program& p = h.p();
    const Screen& s() { return p.console.screen(); }
    // Skips the terminal and the reading of strokes, so a failure here lies in how a key is acted
    // on, not in how it was decoded.
    void press(KeyCode k) {
        p.state.lastKey = k;
        handleBrowseKey(p);
    }
    // A stroke as the browse loop takes it: read, then acted on.
    void input(Stroke stroke) {
        h.terminal.strokes.push_back(std::move(stroke));
        p.state.lastKey = readKeyCode(p.console);
        handleBrowseKey(p);
    }
    // The table is read from entry 1 up to and including fileCount, so the vector's first element
    // is file 1's tag.
    std::vector<TagMark> tags() {
        std::vector<TagMark> t;
        for (int i = 1; i <= p.state.fileCount; ++i) t.push_back(p.table[i].tag);
        return t;
    }
};

TEST_F(BrowseTest, MovesStayWithinTheListAndReloadTheSongText) {
    // Paging moves ten files and is held at the ends: from 12 up to 2, but from 10 to 1, not 0.
    // Up, Down, Space and F4 that cannot move leave the song text alone, while PgUp, PgDn and Home
    // load it again even where the position stays, as Home does on file 1.
    const struct {
        int files, from;
        KeyCode key;
        int to;
        bool reloads;
    } cases[] = {
        {25, 1, key::up, 1, false},    {25, 2, key::up, 1, true},
        {25, 1, key::down, 2, true},   {25, 25, key::down, 25, false},
        {25, 12, key::pgUp, 2, true},  {25, 11, key::pgUp, 1, true},
        {25, 10, key::pgUp, 1, true},  {25, 1, key::pgUp, 1, true},
        {25, 14, key::pgDn, 24, true}, {25, 15, key::pgDn, 25, true},
        {25, 25, key::pgDn, 25, true}, {25, 1, key::home, 1, true},
        {25, 7, key::end, 25, true},   {5, 3, key::space, 4, true},
        {5, 5, key::space, 5, false},  {5, 3, key::f4, 4, true},
        {5, 3, key::f1, 3, false},     {5, 3, key::f2, 3, false},
        {5, 3, key::f3, 3, false},     {5, 3, ';', 3, false},
        {1, 1, key::pgDn, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "key " << int(c.key) << " from " << c.from);
        test::fillFiles(p, c.files);
        p.state.currentIndex = c.from;
        p.state.songScroll = 12;
        press(c.key);
        EXPECT_EQ(p.state.currentIndex, c.to);
        // Comparing addresses shows that current() hands out the very record at that position, not
        // an equal one; file 1 is records[0].
        EXPECT_EQ(&p.current(), &p.records[c.to - 1]);
        EXPECT_EQ(p.state.songScroll, c.reloads ? 8 : 12);
    }
}

TEST_F(BrowseTest, MarkingKeys) {
    using T = std::vector<TagMark>;
    const auto N = tagNone, C = tagCompress, D = tagCompressDelete, Z = tagDizOnly;
    // The keys run in order from file 3. F5 then Space clears that file's tag and steps to 4; F5,
    // End, F4 clears file 5 and stays there, the list having no file 6.
    const struct {
        std::vector<KeyCode> keys;
        T tags;
        int current;
    } cases[] = {
        {{key::f1}, {N, N, C, N, N}, 3},
        {{key::f2}, {N, N, D, N, N}, 3},
        {{key::f3}, {N, N, Z, N, N}, 3},
        {{key::f5}, {C, C, C, C, C}, 3},
        {{key::f6}, {D, D, D, D, D}, 3},
        {{key::f6, key::f7}, {N, N, N, N, N}, 3},
        {{key::f5, key::del}, {N, N, N, N, N}, 3},
        {{key::f5, key::space}, {C, C, N, C, C}, 4},
        {{key::f5, key::home, key::f4}, {N, C, C, C, C}, 2},
        {{key::f5, key::end, key::f4}, {C, C, C, C, N}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.keys));
        test::fillFiles(p, 5);
        p.state.currentIndex = 3;
        for (KeyCode k : c.keys) press(k);
        EXPECT_EQ(tags(), c.tags);
        EXPECT_EQ(p.state.currentIndex, c.current);
    }
}

TEST_F(BrowseTest, SongTextScrollsBetweenItsFirstLineAndItsEnd) {
    // The position stays between 8 and the line count less 7: 31 lines end at 24, 16 at 9, and 15
    // or fewer cannot scroll. A text filled with 4096 lines stops at 4088, where 4095 would.
    // Presses past the end are not saved up, so one step back from there gives 4087 at once.
    const struct {
        int lines, downs, ups, scroll;
    } cases[] = {
        {31, 30, 0, 24}, {31, 30, 30, 8}, {31, 0, 3, 8},         {15, 1, 0, 8},
        {16, 5, 0, 9},   {0, 5, 0, 8},    {4096, 4100, 0, 4088}, {4096, 4100, 1, 4087},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lines << " lines, " << c.downs << " down");
        test::fillFiles(p, 1);
        test::fillSongText(p, c.lines);
        for (int i = 0; i < c.downs; ++i) press(key::ctrlPgDn);
        for (int i = 0; i < c.ups; ++i) press(key::ctrlPgUp);
        EXPECT_EQ(p.state.songScroll, c.scroll);
    }
    // At the end of 31 lines the panel shows lines 17 to 31.
    test::fillSongText(p, 31);
    for (int i = 0; i < 30; ++i) press(key::ctrlPgDn);
    drawSongText(p);
    expectCells(s(), 44, 5, " 17:", 8);
    expectCells(s(), 44, 19, " 31:", 8);
    expectCells(s(), 48, 19, "NAME 31", 11);
}

TEST_F(BrowseTest, MouseClicksAListRowAndTheWheelMovesOrScrolls) {
    using A = MouseReport::Action;
    // The current file is on row 12; rows 5 to 19 show the files seven before and after it.
    const struct {
        const char* what;
        int from;
        A action;
        int column, row;
        int to, scroll;
    } cases[] = {
        {"click the top row", 12, A::click, 10, 5, 5, 8},
        {"click the bottom row", 12, A::click, 42, 19, 19, 8},
        {"click the current row", 12, A::click, 1, 12, 12, 12},
        {"click a row without a file", 2, A::click, 10, 6, 2, 12},
        {"click the song text", 12, A::click, 60, 6, 12, 12},
        {"click a field outside edit mode", 12, A::click, 14, 22, 12, 12},
        {"click the frame", 12, A::click, 43, 8, 12, 12},
        {"wheel down over the list", 12, A::wheelDown, 5, 18, 13, 8},
        {"wheel up over the list", 12, A::wheelUp, 5, 5, 11, 8},
        {"wheel up at the first file", 1, A::wheelUp, 5, 5, 1, 12},
        {"wheel down at the last file", 25, A::wheelDown, 5, 19, 25, 12},
        {"wheel down over the song text", 12, A::wheelDown, 70, 10, 12, 13},
        {"wheel up over the song text", 12, A::wheelUp, 70, 10, 12, 11},
        {"wheel over the details", 12, A::wheelDown, 20, 23, 12, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::fillFiles(p, 25);
        test::fillSongText(p, 31);
        p.state.currentIndex = c.from;
        p.state.songScroll = 12;
        input(Stroke::mouseReport({c.action, c.column, c.row}));
        EXPECT_EQ(p.state.currentIndex, c.to);
        EXPECT_EQ(&p.current(), &p.records[c.to - 1]);
        EXPECT_EQ(p.state.songScroll, c.scroll);
    }
}

TEST_F(BrowseTest, PastesAndLettersDoNothingHere) {
    test::fillFiles(p, 5);
    p.state.currentIndex = 3;
    // With each file tagged, a paste taken for Space would leave a cleared tag behind; on untagged
    // files only the position would give it away.
    press(key::f5);
    // A pasted blank would untag and step on if it acted as Space; ä and ú read as extended
    // keys would scroll the song text or open the help.
    input(Stroke::pasted({' ', '\t', ' '}));
    input({0x84});
    input({0xA3});
    input(Stroke::withoutGlyph());
    EXPECT_EQ(tags(), (std::vector<TagMark>(5, tagCompress)));
    EXPECT_EQ(p.state.currentIndex, 3);
    EXPECT_EQ(p.state.songScroll, 8);
    EXPECT_EQ(h.terminal.bells, 0);
}

} // namespace
} // namespace bw

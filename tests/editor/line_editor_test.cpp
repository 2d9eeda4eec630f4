/*
 * Drives editLine with scripted keys and checks the text, the painted cells, the cursor, the bells
 * and the key that ended the field. A LineCase holds one script with its outcome. edit queues the
 * keys of a case and hands over to editScript, which paints the row, adds the closing Tab and runs
 * the editor; expectField then compares the screen with the case. Strokes must be queued before
 * editScript, so that the Tab stands behind them, and expectField reads what the last edit left on
 * the screen.
 */
#include <gtest/gtest.h>

#include "editor/line_editor.h"
#include "support/browse_fixture.h"

namespace bw {
namespace {

// Columns count from 1. A field covers columns 10 to 9 + maxLength, so column 9 and column 10 +
// maxLength show whether anything was written outside it.
constexpr int fieldColumn = 10, fieldRow = 5;

// Both ends belong to the set, so setOf('1', '1') holds one byte. The counter is an int so that
// setOf(128, 255) ends: a byte would wrap from 255 to 0 and never pass `to`.
ByteSet setOf(int from, int to) {
    ByteSet s;
    for (int c = from; c <= to; ++c) s.set(c);
    return s;
}

struct LineCase {
    const char* name;
    std::string text;
    int maxLength;
    std::vector<KeyCode> keys; // Tab follows them and ends the field
    std::string result;
    int beeps;
};

const ByteSet printable = setOf(32, 126);

// Edits `text` in a field of row 5 whose neighbours hold '#', the field itself blank.
struct LineEditorTest : ::testing::Test {
    test::Harness h;
    Program& p = h.p();
    const Screen& s() { return p.console.screen(); }
    KeyCode exitKey = 0;
    bool changed = false; // what editLine said: a key changed the text

    BoundedString<255> edit(const LineCase& c, const ByteSet& accept = printable) {
        // An exit key can leave strokes unread, and they would run into the next case.
        h.terminal.strokes.clear();
        for (KeyCode k : c.keys) h.terminal.key(k);
        return editScript(c, accept);
    }

    // Edits with the strokes already in the script, and Tab after them.
    BoundedString<255> editScript(const LineCase& c, const ByteSet& accept = printable) {
        // The whole row is marked first and the field blanked over the marks. The starting text is
        // not drawn here, so a case that leaves its text alone passes expectField only if editLine
        // draws it.
        for (int col = 1; col <= screenColumns; ++col) p.console.cell(col, fieldRow) = {'#', 0};
        for (int k = 0; k < c.maxLength; ++k) p.console.cell(fieldColumn + k, fieldRow) = {' ', 75};
        p.console.attr = 75;
        h.terminal.key(key::tab);
        h.terminal.bells = 0;
        BoundedString<255> text{c.text};
        // With the default accept set, 'Q' is both an accepted byte and an exit, which shows that
        // the exit wins. 'q' is not listed.
        KeySet exits;
        exits.set(key::tab);
        exits.set(key::f1);
        exits.set('Q');
        changed = false;
        editLine(p, text, static_cast<uint8_t>(c.maxLength), fieldColumn, fieldRow, accept, exits,
                 exitKey, changed);
        return text;
    }

    void expectField(const LineCase& c) {
        // For the result "x" and width 8 this is x and seven blanks, so letters left over from the
        // old value fail. The result must not be longer than maxLength: the subtraction is
        // unsigned and would wrap to a huge count.
        std::string cells = c.result + std::string(c.maxLength - c.result.size(), ' ');
        test::expectCells(s(), fieldColumn, fieldRow, cells, 75);
        EXPECT_EQ(s().at(fieldColumn - 1, fieldRow).ch, '#');
        // With width 0 this is column 10 itself, which must have kept its mark.
        EXPECT_EQ(s().at(fieldColumn + c.maxLength, fieldRow).ch, '#');
        // The blanks behind the text leave the cursor at the field's end.
        EXPECT_EQ(s().cursorColumn, fieldColumn + c.maxLength);
        EXPECT_EQ(h.terminal.bells, c.beeps);
    }
};

TEST_F(LineEditorTest, KeysActOnTheTextAndTheField) {
    using namespace key;
    // A first typed letter replaces the value, but another key before it turns it into an
    // insertion at the cursor. Even F7 and Ins use up the replacement: x then gives xABC, not x.
    // Inserting into a full field pushes the last letter out without a beep (ABCDEFGH becomes
    // ABCxDEFG); with the cursor at its end the letter is refused with a beep.
    const LineCase cases[] = {
        {"first key replaces", "ABC", 8, {'x'}, "x", 0},
        {"first key typed twice", "ABC", 8, {'x', 'y'}, "xy", 0},
        {"lower case stays", "", 8, {'a', 'z'}, "az", 0},
        {"right then type inserts", "ABC", 8, {right, 'x'}, "AxBC", 0},
        {"full, cursor in the middle", "ABCDEFGH", 8, {right, right, right, 'x'}, "ABCxDEFG", 0},
        {"full, cursor at the end", "ABCDEFGH", 8, {end, 'x'}, "ABCDEFGH", 1},
        {"first key on a full field", "ABCDEFGH", 8, {'x'}, "x", 0},
        {"width 0 beeps", "", 0, {'a', ' '}, "", 2},
        {"fills to the width", "", 3, {'a', 'b', 'c', 'd'}, "abc", 1},
        {"backspace at 0", "ABC", 8, {backspace}, "ABC", 0},
        {"left at 0", "ABC", 8, {left, 'x'}, "xABC", 0},
        {"right at the end", "ABC", 8, {end, right, 'x'}, "ABCx", 0},
        {"del at the end", "ABC", 8, {end, del}, "ABC", 0},
        {"del in the middle", "ABCD", 8, {right, del}, "ACD", 0},
        {"ctrl-g in the middle", "ABCD", 8, {right, ctrlG}, "ACD", 0},
        {"backspace at the end", "ABCD", 8, {end, backspace}, "ABC", 0},
        {"backspace in the middle", "ABCD", 8, {right, right, backspace, 'x'}, "AxCD", 0},
        {"backspace in the middle shows", "ABCD", 8, {right, right, backspace}, "ACD", 0},
        {"ctrl-y in the middle", "ABCDEFGH", 8, {right, right, right, ctrlY}, "ABC", 0},
        {"ctrl-y at 0", "ABC", 8, {home, ctrlY}, "", 0},
        {"ctrl-s and ctrl-d", "ABC", 8, {ctrlD, ctrlD, ctrlS, 'x'}, "AxBC", 0},
        {"ctrl-a and ctrl-f", "ABC", 8, {ctrlF, ctrlA, 'x', ctrlF, 'y'}, "xABCy", 0},
        {"home and end", "ABC", 8, {end, home, 'x'}, "xABC", 0},
        {"F7 and Ins do nothing", "ABC", 8, {f7, ins, 'x'}, "xABC", 0},
        {"typed after the first key", "ABC", 8, {right, 'x', 'y', left, 'z'}, "AxzyBC", 0},
        {"shorter value on exit", "ABCDEFGH", 8, {'x'}, "x", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BoundedString<255> text = edit(c);
        EXPECT_EQ(text.view(), c.result);
        expectField(c);
        EXPECT_EQ(exitKey, key::tab);
    }
}

// Typed in, a field is saved even when it ends as it began; only passed through, it is not.
TEST_F(LineEditorTest, AFieldTypedInCountsAsChangedOnePassedThroughDoesNot) {
    using namespace key;
    // In the last case each deleting key stands where it has nothing to delete: backspace before
    // the first letter, Del and Ctrl-Y behind the last. The flag follows changes to the text, not
    // the kind of key.
    const struct {
        LineCase edit;
        bool changed;
    } cases[] = {
        {{"typed again as it was", "ABC", 8, {'A', 'B', 'C'}, "ABC", 0}, true},
        {{"a letter deleted and typed again", "ABC", 8, {end, backspace, 'C'}, "ABC", 0}, true},
        {{"moved through", "ABC", 8, {right, end, home, left}, "ABC", 0}, false},
        {{"Tab at once", "ABC", 8, {}, "ABC", 0}, false},
        {{"nothing to delete", "ABC", 8, {backspace, end, del, ctrlY}, "ABC", 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit.name);
        EXPECT_EQ(edit(c.edit).view(), c.edit.result);
        EXPECT_EQ(changed, c.changed);
    }
}

TEST_F(LineEditorTest, NationalLettersTypeAsTheirByteAndCharactersWithoutOneBeep) {
    // Bytes from 128 up share numbers with extended keys, so the script marks them with typedKey.
    // The text still receives the plain byte, 0x84 for typedKey(0x84).
    const ByteSet lettersToo = printable | setOf(128, 255);
    // M, a umlaut (132, also Ctrl-PgUp's code), d; u acute is 163, also Alt-H's.
    const LineCase cases[] = {
        {"letters from 128 up",
         "",
         8,
         {'M', typedKey(0x84), 'd', typedKey(0xA3)},
         "M\x84"
         "d\xA3",
         0},
        {"a letter as the first key replaces", "ABC", 8, {typedKey(0x94)}, "\x94", 0},
        {"no glyph beeps", "AB", 8, {key::end, key::noGlyph, 'x'}, "ABx", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BoundedString<255> text = edit(c, lettersToo);
        EXPECT_EQ(text.view(), c.result);
        expectField(c);
        EXPECT_EQ(exitKey, key::tab) << "a letter never ends the field";
    }
}

TEST_F(LineEditorTest, APasteTypesItsTextAsTypedKeysWould) {
    // A paste beeps once however many characters it loses: in 1x2yABC the x, 2 and y are refused,
    // in abcdef the e and f do not fit, and each paste rings one bell.
    const struct {
        LineCase c;
        std::string paste;
        ByteSet accept;
    } cases[] = {
        {{"replaces as a first key", "ABC", 8, {}, "xyz", 0}, "xyz", printable},
        {{"inserts at the cursor", "ABC", 8, {key::right}, "A12BC", 0}, "12", printable},
        {{"stops at the field's end", "", 4, {}, "abcd", 1}, "abcdef", printable},
        {{"refused characters beep once", "", 8, {}, "1ABC", 1},
         "1x2yABC",
         setOf('1', '1') | setOf('A', 'Z')},
        {{"letters of a paste", "", 8, {}, "J\x94rg", 0}, "J\x94rg", printable | setOf(128, 255)},
    };
    for (const auto& [c, paste, accept] : cases) {
        SCOPED_TRACE(c.name);
        h.terminal.strokes.clear();
        for (KeyCode k : c.keys) h.terminal.key(k);
        // The paste has to stand between the keys and the Tab that editScript adds. Going through
        // edit would clear it from the script.
        h.terminal.paste(paste);
        BoundedString<255> text = editScript(c, accept);
        EXPECT_EQ(text.view(), c.result);
        expectField(c);
        EXPECT_EQ(exitKey, key::tab);
    }
}

TEST_F(LineEditorTest, AnUnacceptedFirstKeyBeepsAndKeepsTheValue) {
    // The refused x still counts as the first key, so the 1 after it is inserted before ABC
    // instead of replacing it.
    const LineCase c{"digits only", "ABC", 8, {'x', '1'}, "1ABC", 1};
    BoundedString<255> text = edit(c, setOf('0', '9'));
    EXPECT_EQ(text.view(), c.result);
    expectField(c);
}

TEST_F(LineEditorTest, ExitKeysEndTheFieldUntypedWithLettersInUpperCase) {
    const struct {
        KeyCode key;
        KeyCode exit;
    } cases[] = {{key::f1, key::f1}, {'q', 'Q'}, {'Q', 'Q'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.key));
        // If the editor read on past the exit key, the x would alter ABC.
        LineCase lc{"exit", "ABC", 8, {c.key, 'x'}, "ABC", 0};
        BoundedString<255> text = edit(lc);
        EXPECT_EQ(text.view(), "ABC");
        EXPECT_EQ(exitKey, c.exit);
        EXPECT_EQ(h.terminal.strokes.size(), 2u); // x and Tab were not read
    }
}

} // namespace
} // namespace bw

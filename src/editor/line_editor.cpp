/*
 * Edits one line of text in place on the screen. editLine draws the text, then waits for keys: one
 * in the exit set ends the loop, any other goes to Field::act, which changes the caller's text and
 * repaints only the cells that differ. Field's offset is the cursor's place in the text, from 0 to
 * its length, and the loop puts the screen cursor there before each key, which the deleting and
 * cutting methods rely on.
 */
#include "editor/line_editor.h"

#include "browser/key_wait.h"
#include "platform/console_layer.h"

namespace bw {
namespace {

KeyCode exitMapped(KeyCode k) {
    return k >= 'a' && k <= 'z' ? static_cast<KeyCode>(k - 'a' + 'A') : k;
}

void writeBlanks(Console& c, int count) {
    for (int i = 0; i < count; ++i) c.writeChar(' ');
}

void writeFrom(Console& c, const BoundedString<255>& text, std::size_t from) {
    c.write(text.view().substr(from));
}

struct Field {
    Program& p;
    BoundedString<255>& text;
    int maxLength, column, row;
    bool& changed; // a key changed the text (typing it again as it was counts)
    std::size_t offset = 0;
    // True until the first key has been handled, so an arrow pressed first keeps the old value for
    // editing. Offset is still 0 while this holds, so type can empty the text without moving it.
    bool firstKey = true;

    Console& console() { return p.console; }

    void type(uint8_t ch) {
        if (firstKey) {
            writeBlanks(console(), maxLength);
            text = "";
            console().moveCursor(column, row);
        }
        // A full field drops its last character to make room: with maxLength 5, X typed at offset
        // 1 of HELLO gives HXELL.
        if (static_cast<int>(text.size()) == maxLength) text.setLength(text.size() - 1);
        text.insert(offset, static_cast<char>(ch));
        changed = true;
        writeFrom(console(), text, offset);
        ++offset;
    }

    void deleteAtCursor() {
        if (offset >= text.size()) return;
        text.erase(offset);
        changed = true;
        writeFrom(console(), text, offset);
        // The tail moved one cell left, so a blank covers the cell its last character stood in.
        console().writeChar(' ');
    }

    void deleteBeforeCursor() {
        if (offset == 0) return;
        text.erase(offset - 1);
        changed = true;
        // Byte 8 takes the cursor one cell left, to where the shortened tail must start.
        console().writeChar(8);
        writeFrom(console(), text, offset - 1);
        console().writeChar(' ');
        --offset;
    }

    void cutAtCursor() {
        // With the cursor at the end nothing is cut, so this alone does not count as a change.
        changed = changed || offset < text.size();
        text.setLength(offset);
        writeBlanks(console(), maxLength - static_cast<int>(offset));
    }

    bool typeIfAccepted(uint8_t ch, const ByteSet& acceptSet) {
        if (!acceptSet[ch] || static_cast<int>(offset) >= maxLength) return false;
        // Needed within a paste: writing the tail after one character leaves the cursor at the
        // text's end, not at offset.
        console().moveCursor(column + static_cast<int>(offset), row);
        type(ch);
        firstKey = false;
        return true;
    }

    // Every character as if typed; one beep for all that the field refused.
    void typePaste(const ByteSet& acceptSet) {
        bool refused = false;
        for (uint8_t ch : p.console.lastInput().bytes)
            if (!typeIfAccepted(ch, acceptSet)) refused = true;
        if (refused) beep(p.console);
    }

    void act(KeyCode k, const ByteSet& acceptSet) {
        if (auto ch = typedByte(k)) {
            if (!typeIfAccepted(*ch, acceptSet)) beep(p.console);
            return;
        }
        switch (k) {
        case key::paste:
            typePaste(acceptSet);
            break;
        case key::noGlyph:
            beep(p.console);
            break;
        case key::ctrlS:
        case key::left:
            if (offset > 0) --offset;
            break;
        case key::ctrlD:
        case key::right:
            if (offset < text.size()) ++offset;
            break;
        case key::ctrlA:
        case key::home:
            offset = 0;
            break;
        case key::ctrlF:
        case key::end:
            offset = text.size();
            break;
        case key::ctrlG:
        case key::del:
            deleteAtCursor();
            break;
        case key::backspace:
            deleteBeforeCursor();
            break;
        case key::ctrlY:
            cutAtCursor();
            break;
        default:
            break;
        }
    }
};

} // namespace

ByteSet printableBytes() {
    ByteSet set;
    for (int c = 32; c <= 255; ++c)
        if (c != 127) set.set(static_cast<std::size_t>(c));
    return set;
}

void editLine(Program& p, BoundedString<255>& text, uint8_t maxLength, uint8_t column, uint8_t row,
              const ByteSet& acceptSet, const KeySet& exitSet, KeyCode& exitKey, bool& changed) {
    Field field{p, text, maxLength, column, row, changed};
    Console& c = p.console;
    c.moveCursor(column, row);
    c.write(text.view());
    for (;;) {
        c.moveCursor(column + static_cast<int>(field.offset), row);
        KeyCode k = readKeyWhilePlaying(p);
        // Tested before the key can be typed, so a key in both sets ends the edit. The size test
        // comes first because indexing a bitset past its end is undefined.
        if (exitMapped(k) < exitSet.size() && exitSet[exitMapped(k)]) {
            exitKey = exitMapped(k);
            break;
        }
        field.act(k, acceptSet);
        field.firstKey = false;
    }
    // The first drawing wrote only the text itself, so the rest of the field is blanked here: 3
    // characters in a field of 8 get 5 blanks.
    c.moveCursor(column + static_cast<int>(text.size()), row);
    writeBlanks(c, maxLength - static_cast<int>(text.size()));
}

} // namespace bw

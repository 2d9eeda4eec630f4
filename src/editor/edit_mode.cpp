#include "editor/edit_mode.h"

#include <algorithm>

#include "browser/key_table.h"
#include "browser/mouse_targets.h"
#include "browser/moves.h"
#include "browser/panels.h"
#include "catalogue/kept_descriptions.h"
#include "editor/line_editor.h"
#include "platform/console_layer.h"
#include "platform/program_exit.h"
#include "program/screen_layout.h"

namespace bw {
namespace {

// Stores what was typed, moves, and shows the new file from its Author field.
void moveTo(Program& p, int index) {
    storeEditFields(p);
    p.state.currentIndex = index;
    drawFileList(p);
    drawDetails(p);
    goToFile(p, index);
}

void mark(Program& p, TagMark tag) {
    p.currentEntry().tag = tag;
    drawFileList(p);
}

// A click on a field makes it current; the rest as in browse mode, moving as edit mode does.
void actOnEditMouse(Program& p) {
    const MouseReport& m = p.console.lastInput().mouse;
    const int field = m.action == MouseReport::Action::click ? editFieldAt(p, m.column, m.row) : 0;
    if (field != 0) {
        // Leaving a field by the mouse keeps it on disk, as leaving it by a key does.
        storeEditFields(p);
        p.currentField = static_cast<uint8_t>(field);
    } else
        handleListMouse(p, moveTo, 1);
}

void nextField(Program& p) {
    storeEditFields(p);
    p.currentField = p.currentField == 4 ? 1 : p.currentField + 1;
}
void previousField(Program& p) {
    storeEditFields(p);
    p.currentField = p.currentField == 1 ? 4 : p.currentField - 1;
}
void previousFile(Program& p) {
    if (p.state.currentIndex > 1) moveTo(p, p.state.currentIndex - 1);
}
void nextFile(Program& p) {
    if (p.state.currentIndex < p.state.fileCount) moveTo(p, p.state.currentIndex + 1);
}
void tenBack(Program& p) {
    moveTo(p, std::max(p.state.currentIndex - 10, 1));
}
void tenOn(Program& p) {
    moveTo(p, std::min(p.state.currentIndex + 10, p.state.fileCount));
}
void firstFile(Program& p) {
    moveTo(p, 1);
}
void lastFile(Program& p) {
    moveTo(p, p.state.fileCount);
}
void untag(Program& p) {
    mark(p, tagNone);
}
void compress(Program& p) {
    mark(p, tagCompress);
}
void compressDelete(Program& p) {
    mark(p, tagCompressDelete);
}
void help(Program& p);
// Tab and Esc end edit mode, which its loop sees; the field is stored on the way out.
void leave(Program&) {}

using namespace attr;

// F7 does nothing and keeps the field: no row binds it.
constexpr KeyRow editTable[] = {
    {{key::enter, key::down}, nextField, {helpKey, "Enter, \x19 -    Next Element"}},
    {{key::up}, previousField, {helpKey, "\x18 - Previous Element"}},
    {{key::f1}, previousFile, {helpLine, "F1  -    Previous File"}},
    {{key::f2}, nextFile, {helpLine, "F2  -        Next File"}},
    {{key::f3}, tenBack, {helpLine, "F3  -        PgUp File"}},
    {{key::f4}, tenOn, {helpLine, "F4  -        PgDn File"}},
    {{key::f5}, firstFile, {helpLine, "F5  -        Home File"}},
    {{key::f6}, lastFile, {helpLine, "F6  -         End File"}},
    {{}, nullptr, {helpLine, "F7  -           Unused"}},
    {{key::f8}, untag, {helpLine, "F8  -        Untag One"}},
    {{key::f9}, compress, {helpLine, "F9  -     Compress+Diz"}},
    {{key::f10}, compressDelete, {helpLine, "F10 - Compress+Diz+Del"}},
    {{key::tab, key::esc}, leave, {helpKey, "TAB, ESC  - Toggle Out of Edit Mode"}},
    {{key::pgUp, key::ctrlPgUp},
     scrollSongUp,
     {helpKey, "Ctrl+Pg\x18\x19 Pg,\x18\x19 - Scroll Song Text"}},
    {{key::pgDn, key::ctrlPgDn}, scrollSongDown, {}},
    // Taken by the key wait, so that it means the same in both modes.
    {{key::altP}, nullptr, {helpLine, "Alt-P     - Play/Stop Module"}},
    {{key::altH}, help, {}},
    {{key::mouse}, actOnEditMouse, {}},
};

void help(Program& p) {
    showKeyHelp(p, editTable);
}

// Every key the table binds ends the field, so that the table can act on it; a mouse report
// too, so that a click or the wheel can act.
KeySet editExitSet() {
    KeySet set;
    for (const KeyRow& row : editTable)
        if (row.act)
            for (KeyCode k : row.keys)
                if (k != 0) set.set(k);
    return set;
}

} // namespace

KeyTable editKeys() {
    return editTable;
}

void storeEditFields(Program& p) {
    SongRecord& r = p.current();
    bool changed = false;
    // Only the fields typed into: another Blurbwright may have changed the others meanwhile.
    // One typed in is saved even when it holds what it was loaded with, as the other may have
    // overwritten that since.
    auto store = [&](EditField& f, auto& field, uint8_t bit) {
        if (f.text == f.loaded && !f.typed) return;
        changed = true;
        field = f.text.view();
        f.loaded = f.text;
        f.typed = false;
        r.typed |= bit;
    };
    store(p.editFields[1], r.author, typedAuthor);
    store(p.editFields[2], r.style, typedStyle);
    store(p.editFields[3], r.comment, typedComment);
    store(p.editFields[4], r.date, typedDate);
    // Kept on disk at once, so that no way out loses what was typed.
    if (changed || keptWritePending(p)) keepDescriptions(p);
}

void runEditMode(Program& p) {
    const ByteSet accepted = printableBytes();
    const KeySet exits = editExitSet();
    setPaletteColour(p.console, fieldBackground, editFieldTint.r, editFieldTint.g, editFieldTint.b);
    try {
        for (;;) {
            EditField& f = p.editFields[p.currentField];
            p.console.moveCursor(f.column, f.row);
            editLine(p, f.text, f.maxLength, f.column, f.row, accepted, exits, p.state.lastKey,
                     f.typed);
            actOnKey(editTable, p, p.state.lastKey);
            drawSongText(p);
            drawRealName(p);
            if (p.state.lastKey == key::tab || p.state.lastKey == key::esc) break;
        }
    } catch (const ProgramExit&) {
        // A signal or a lost terminal ends the program: the field being typed is kept as
        // leaving it would keep it.
        storeEditFields(p);
        throw;
    }
    storeEditFields(p);
    p.state.editMode = false;
    setPaletteColour(p.console, fieldBackground, fieldTint.r, fieldTint.g, fieldTint.b);
}

} // namespace bw

#include "editor/edit_mode.h"

#include <initializer_list>

#include "browser/help_screen.h"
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

KeySet keySet(std::initializer_list<KeyCode> values) {
    KeySet set;
    for (KeyCode v : values) set.set(v);
    return set;
}

// F7 is left out on purpose: it does nothing and keeps the field. A mouse report ends the
// field, so that a click or the wheel can act.
KeySet editExitSet() {
    return keySet({key::tab,  key::enter, key::esc,  key::ctrlPgUp, key::altH,
                   key::f1,   key::f2,    key::f3,   key::f4,       key::f5,
                   key::f6,   key::f8,    key::f9,   key::f10,      key::up,
                   key::pgUp, key::down,  key::pgDn, key::ctrlPgDn, key::mouse});
}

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
        handleListMouse(p, moveTo);
}

void actOnEditKey(Program& p) {
    ProgramState& s = p.state;
    switch (s.lastKey) {
    case key::enter:
    case key::down:
        storeEditFields(p);
        p.currentField = p.currentField == 4 ? 1 : p.currentField + 1;
        break;
    case key::up:
        storeEditFields(p);
        p.currentField = p.currentField == 1 ? 4 : p.currentField - 1;
        break;
    case key::f1:
        if (s.currentIndex > 1) moveTo(p, s.currentIndex - 1);
        break;
    case key::f2:
        if (s.currentIndex < s.fileCount) moveTo(p, s.currentIndex + 1);
        break;
    case key::f3:
        moveTo(p, s.currentIndex - 10 > 1 ? s.currentIndex - 10 : 1);
        break;
    case key::f4:
        moveTo(p, s.currentIndex + 10 < s.fileCount ? s.currentIndex + 10 : s.fileCount);
        break;
    case key::f5:
        moveTo(p, 1);
        break;
    case key::f6:
        moveTo(p, s.fileCount);
        break;
    case key::f8:
        mark(p, tagNone);
        break;
    case key::f9:
        mark(p, tagCompress);
        break;
    case key::f10:
        mark(p, tagCompressDelete);
        break;
    case key::pgUp:
    case key::ctrlPgUp:
        scrollSongUp(p);
        break;
    case key::pgDn:
    case key::ctrlPgDn:
        scrollSongDown(p);
        break;
    case key::altH:
        showHelp(p, drawEditHelp);
        break;
    case key::mouse:
        actOnEditMouse(p);
        break;
    default:
        break;
    }
}

} // namespace

void storeEditFields(Program& p) {
    SongRecord& r = p.current();
    bool changed = false;
    // Only the fields typed into: another Blurbwright may have changed the others meanwhile.
    auto store = [&](EditField& f, auto& field) {
        if (f.text == f.loaded) return;
        changed = changed || field != f.text;
        field = f.text.view();
        f.loaded = f.text;
    };
    store(p.editFields[1], r.author);
    store(p.editFields[2], r.style);
    store(p.editFields[3], r.comment);
    store(p.editFields[4], r.date);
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
            editLine(p, f.text, f.maxLength, f.column, f.row, accepted, exits, p.state.lastKey);
            actOnEditKey(p);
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

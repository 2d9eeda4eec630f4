#include "browser/browse_keys.h"

#include <algorithm>

#include "browser/find_next.h"
#include "browser/key_table.h"
#include "browser/mouse_targets.h"
#include "browser/moves.h"
#include "browser/walk.h"
#include "platform/program_exit.h"
#include "program/screen_layout.h"

namespace bw {
namespace {

int lastRow(const Program& p) {
    return std::max(p.lastRow(), p.firstRow());
}

void down(Program& p) {
    if (p.state.currentIndex < lastRow(p)) goToFile(p, p.state.currentIndex + 1);
}
void up(Program& p) {
    if (p.state.currentIndex > p.firstRow()) goToFile(p, p.state.currentIndex - 1);
}
void pageUp(Program& p) {
    goToFile(p, std::max(p.state.currentIndex - 10, p.firstRow()));
}
void pageDown(Program& p) {
    goToFile(p, std::min(p.state.currentIndex + 10, lastRow(p)));
}
void home(Program& p) {
    goToFile(p, p.firstRow());
}
void end(Program& p) {
    goToFile(p, lastRow(p));
}

// Enter: into a folder or a pack; on any other file, the batch (asked first).
void enter(Program& p) {
    if (const FolderEntry* folder = p.currentFolder()) {
        enterFolder(p, *folder);
        return;
    }
    p.state.executeAsked = p.onFile() && !enterPack(p, p.state.currentIndex);
}

void compress(Program& p) {
    p.currentEntry().tag = tagCompress;
}
void compressDelete(Program& p) {
    p.currentEntry().tag = tagCompressDelete;
}
void dizOnly(Program& p) {
    p.currentEntry().tag = tagDizOnly;
}
// Space and F4 untag and then step on; the other marking keys stay on the file.
void untagAndGoOn(Program& p) {
    p.currentEntry().tag = tagNone;
    if (p.state.currentIndex < p.state.fileCount) goToFile(p, p.state.currentIndex + 1);
}
void allCompress(Program& p) {
    tagAllFiles(p, tagCompress);
}
void allCompressDelete(Program& p) {
    tagAllFiles(p, tagCompressDelete);
}
void untagAll(Program& p) {
    tagAllFiles(p, tagNone);
}
void editMode(Program& p) {
    p.state.editMode = true;
}
void quit(Program& p) {
    if (confirmQuit(p)) requestExitScreen();
}
void help(Program& p);
// Alt-F asks for the text (the line editor takes it on the bottom bar); Alt-N finds the next with
// the last one, and asks as Alt-F does before there is one.
void askFind(Program& p) {
    p.state.findPrompt = true;
}
void findAgain(Program& p) {
    if (p.state.findText.empty())
        askFind(p);
    else
        findNextFile(p);
}
void mouse(Program& p) {
    handleListMouse(p, goToFile, p.firstRow());
}

using namespace attr;

// The help's first page as it always stood, then the walk's keys.
constexpr KeyRow browseTable[] = {
    {{key::enter}, enter, {helpKey, "Enter - Execute   | ESC - Quit"}},
    {{key::esc}, quit, {}},
    {{key::space}, untagAndGoOn, {helpKey, "Space - Untag One | Del - Untag All "}},
    {{key::del}, untagAll, {}},
    {{key::f1}, compress, {helpLine, "F1 -         Compress+Diz"}},
    {{key::f2}, compressDelete, {helpLine, "F2 -     Compress+Diz+Del"}},
    {{key::f3}, dizOnly, {helpLine, "F3 -     Make File_ID.Diz"}},
    {{key::f4}, untagAndGoOn, {helpLine, "F4 -            Untag One"}},
    {{key::f5}, allCompress, {helpLine, "F5 -     All Compress+Diz"}},
    {{key::f6}, allCompressDelete, {helpLine, "F6 - All Compress+Diz+Del"}},
    {{key::f7}, untagAll, {helpLine, "F7 -            Untag All"}},
    {{}, nullptr, {helpKey, "F1 : \x01  F2 : \x02  F3 : \x03"}},
    {{}, nullptr, {helpKey, "F4 : \xFF  F5 : \x01  F6 : \x02"}},
    {{key::tab}, editMode, {helpLine, "TAB       - Toggle Into Edit Mode"}},
    {{key::ctrlPgUp}, scrollSongUp, {helpLine, "Ctrl+Pg\x18\x19 - Scroll Song Text"}},
    {{key::ctrlPgDn}, scrollSongDown, {}},
    // Taken by the key wait, so that it means the same in both modes.
    {{key::altP}, nullptr, {helpLine, "Alt-P     - Play/Stop Module"}},
    {{key::altH}, help, {helpLine, "Alt-H     - Help"}},
    {{}, nullptr, {helpKey, "Enter on <DIR> or Pack - Open It"}},
    {{key::backspace}, leaveToParent, {helpKey, "BkSp  - Folder Up | Leave Pack"}},
    {{key::altF}, askFind, {helpLine, "Alt-F     - Find"}},
    {{key::altN}, findAgain, {helpLine, "Alt-N     - Find Next"}},
    {{key::up}, up, {helpLine, "\x18\x19 PgUp PgDn Home End - Move"}},
    {{key::down}, down, {}},
    {{key::pgUp}, pageUp, {}},
    {{key::pgDn}, pageDown, {}},
    {{key::home}, home, {}},
    {{key::end}, end, {}},
    {{key::mouse}, mouse, {}},
};

void help(Program& p) {
    showKeyHelp(p, browseTable);
}

// The keys that act on the file under the cursor: nothing on a folder row or an empty list.
bool isFileKey(KeyCode k) {
    return k == key::f1 || k == key::f2 || k == key::f3 || k == key::f4 || k == key::space ||
           k == key::tab;
}

// The keys that mark, type or run the batch, none of which a pack's rows take.
bool changesRows(KeyCode k) {
    return isFileKey(k) || k == key::f5 || k == key::f6 || k == key::f7 || k == key::del ||
           k == key::enter;
}

} // namespace

bool handleBrowseKey(Program& p) {
    ProgramState& s = p.state;
    s.executeAsked = false;
    if (!p.onFile() && isFileKey(s.lastKey)) return false;
    if (!p.walk.pack.empty() && changesRows(s.lastKey)) {
        s.keyMessage = readOnlyNotice(p);
        return false;
    }
    actOnKey(browseTable, p, s.lastKey);
    return std::exchange(s.executeAsked, false);
}

} // namespace bw

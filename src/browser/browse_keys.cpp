#include "browser/browse_keys.h"

#include <algorithm>

#include "browser/find_next.h"
#include "browser/help_screen.h"
#include "browser/mouse_targets.h"
#include "browser/moves.h"
#include "browser/walk.h"
#include "platform/program_exit.h"

namespace bw {
namespace {

// Space and F4 untag and then step on; the other marking keys stay on the file.
bool advances(KeyCode k) {
    return k == key::space || k == key::f4;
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
    const int first = p.firstRow(), last = std::max(p.lastRow(), first);
    const bool onFile = p.onFile();
    if (!onFile && isFileKey(s.lastKey)) return false;
    if (!p.walk.pack.empty() && changesRows(s.lastKey)) {
        s.keyMessage = readOnlyNotice(p);
        return false;
    }
    switch (s.lastKey) {
    case key::down:
        if (s.currentIndex < last) goToFile(p, s.currentIndex + 1);
        break;
    case key::up:
        if (s.currentIndex > first) goToFile(p, s.currentIndex - 1);
        break;
    case key::pgUp:
        goToFile(p, std::max(s.currentIndex - 10, first));
        break;
    case key::pgDn:
        goToFile(p, std::min(s.currentIndex + 10, last));
        break;
    case key::home:
        goToFile(p, first);
        break;
    case key::end:
        goToFile(p, last);
        break;
    case key::enter:
        if (const FolderEntry* folder = p.currentFolder()) {
            enterFolder(p, *folder);
            return false;
        }
        return onFile && !enterPack(p, s.currentIndex);
    case key::backspace:
        leaveToParent(p);
        break;
    case key::f1:
        p.currentEntry().tag = tagCompress;
        break;
    case key::f2:
        p.currentEntry().tag = tagCompressDelete;
        break;
    case key::f3:
        p.currentEntry().tag = tagDizOnly;
        break;
    case key::f4:
    case key::space:
        p.currentEntry().tag = tagNone;
        break;
    case key::f5:
        tagAllFiles(p, tagCompress);
        break;
    case key::f6:
        tagAllFiles(p, tagCompressDelete);
        break;
    case key::f7:
    case key::del:
        tagAllFiles(p, tagNone);
        break;
    case key::tab:
        s.editMode = true;
        break;
    case key::ctrlPgUp:
        scrollSongUp(p);
        break;
    case key::ctrlPgDn:
        scrollSongDown(p);
        break;
    case key::altH:
        showHelp(p, drawBrowseHelp);
        break;
    case key::altF:
        s.findPrompt = true;
        break;
    case key::altN:
        // The next with the text of the last find; the first time, asked as Alt-F asks.
        if (s.findText.empty())
            s.findPrompt = true;
        else
            findNextFile(p);
        break;
    case key::esc:
        if (confirmQuit(p)) requestExitScreen();
        break;
    case key::mouse:
        handleListMouse(p, goToFile);
        break;
    default:
        break;
    }
    if (advances(s.lastKey) && s.currentIndex < s.fileCount) goToFile(p, s.currentIndex + 1);
    return false;
}

} // namespace bw

/*
 * Turns the key in lastKey into one browse mode action: a move through goToFile, a tag on the
 * current entry or on all files, a song text scroll, a switch to edit mode, the help or the quit
 * question. A move changes the index and loads the song text; nothing here redraws the list
 * itself. Mouse input goes to handleListMouse with goToFile as its way to move.
 */
#include "browser/browse_keys.h"

#include "browser/help_screen.h"
#include "browser/mouse_targets.h"
#include "browser/moves.h"
#include "platform/program_exit.h"

namespace bw {
namespace {

// Space and F4 untag and then step on; the other marking keys stay on the file.
bool advances(KeyCode k) {
    return k == key::space || k == key::f4;
}

} // namespace

void handleBrowseKey(Program& p) {
    ProgramState& s = p.state;
    switch (s.lastKey) {
    case key::down:
        if (s.currentIndex < s.fileCount) goToFile(p, s.currentIndex + 1);
        break;
    case key::up:
        if (s.currentIndex > 1) goToFile(p, s.currentIndex - 1);
        break;
    case key::pgUp:
        // Stops at file 1: from file 14 it goes to 4, from 8 to 1.
        goToFile(p, s.currentIndex > 10 ? s.currentIndex - 10 : 1);
        break;
    case key::pgDn:
        // With 25 files, 14 goes to 24 and 15 to 25. With ten files or fewer the bound is not
        // positive, so the last file is taken at once.
        goToFile(p, s.currentIndex < s.fileCount - 10 ? s.currentIndex + 10 : s.fileCount);
        break;
    case key::home:
        goToFile(p, 1);
        break;
    case key::end:
        goToFile(p, s.fileCount);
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
    case key::esc:
        if (confirmQuit(p)) requestExitScreen();
        break;
    case key::mouse:
        handleListMouse(p, goToFile);
        break;
    default:
        break;
    }
    // Comes after the switch because currentEntry follows currentIndex: moving first would clear
    // the tag of the next file. On the last file the tag is cleared and the cursor stays.
    if (advances(s.lastKey) && s.currentIndex < s.fileCount) goToFile(p, s.currentIndex + 1);
}

} // namespace bw

#include "driver/driver.h"

#include "browser/browse_keys.h"
#include "browser/key_wait.h"
#include "browser/main_screen.h"
#include "browser/panels.h"
#include "browser/probe_run.h"
#include "browser/walk.h"
#include "catalogue/kept_descriptions.h"
#include "catalogue/records.h"
#include "catalogue/scan.h"
#include "driver/exit_screen.h"
#include "editor/edit_mode.h"
#include "editor/find_prompt.h"
#include "formats/loader.h"
#include "formats/probe.h"
#include "output/batch.h"
#include "platform/console_layer.h"
#include "platform/program_exit.h"
#include "program/playing_control.h"
#include "program/screen_layout.h"
#include "reading/file_reading.h"
#include "settings/settings_reader.h"

namespace bw {

void startCycle(Program& p) {
    p.console.startTerminal();
    clearWholeScreen(p.console);
    setPaletteColour(p.console, listBackground, listTint.r, listTint.g, listTint.b);
    setPaletteColour(p.console, fieldBackground, fieldTint.r, fieldTint.g, fieldTint.b);
    p.table = FileTable{};
    p.songText = SongTextBuffer{};
}

void browseLoop(Program& p) {
    for (;;) {
        if (p.songTextAbandoned) loadSongText(p);
        drawFileList(p);
        drawSongText(p);
        drawDetails(p);
        drawRealName(p);
        probeBehindFrame(p);
        p.state.lastKey = readKeyWhilePlaying(p);
        p.state.keyMessage.clear();
        // A directory removed while shown gives way to its parent at the next key.
        if (p.os.currentDirectoryRemoved()) {
            leaveRemovedDirectory(p);
            continue;
        }
        const bool execute = handleBrowseKey(p);
        if (p.state.editMode) runEditMode(p);
        if (p.state.findPrompt) runFindPrompt(p);
        if (execute && confirmExecute(p)) {
            settleProbing(p);
            return;
        }
    }
}

namespace {

[[noreturn]] void runCyclesUntilExitScreen(Program& p) {
    if (p.walk.start.empty()) p.walk.start = p.walk.shown = p.os.currentDirectory();
    for (;;) {
        readSettings(p);
        startCycle(p);
        drawMainScreen(p);
        scanDirectory(p);
        // Kept descriptions for the records made new; the others hold what memory has.
        if (p.state.rescanning)
            restoreKeptDescriptions(p, matchRecords(p));
        else
            restoreKeptDescriptions(p);
        p.state.currentIndex = p.state.fileCount > 0 ? 1 : p.firstRow();
        p.state.editMode = false;
        // A batch that left a folder below the start with nothing in it goes up.
        if (p.state.fileCount == 0 && p.state.folderCount == 0)
            leaveToParent(p);
        else {
            if (p.state.fileCount == 0) p.state.keyMessage = layout::noFileFound;
            startProbing(p);
            drawTotals(p);
            loadSongText(p);
        }
        // Back to the browser, marks kept, when the user would not wait for another batch.
        do browseLoop(p);
        while (!executeBatch(p));
        p.state.rescanning = true;
    }
}

} // namespace

void runCycles(Program& p) {
    try {
        runCyclesUntilExitScreen(p);
    } catch (const ExitScreenRequest&) {
        stopPlaying(p);
        stopProbing(p);
        // The exit screen lets the records go; what they hold unsaved is printed at the end.
        // Inside a pack the records are its members: the directory's were kept on entering it.
        p.unsavedAtExit = p.walk.unsavedLeft + (p.walk.pack.empty() ? keepBeforeExit(p) : "");
        showExitScreen(p);
    }
}

} // namespace bw

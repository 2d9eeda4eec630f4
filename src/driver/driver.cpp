#include "driver/driver.h"

#include "browser/browse_keys.h"
#include "browser/main_screen.h"
#include "browser/panels.h"
#include "browser/playing_status.h"
#include "catalogue/records.h"
#include "catalogue/scan.h"
#include "driver/exit_screen.h"
#include "editor/edit_mode.h"
#include "modules/loader.h"
#include "modules/probe.h"
#include "output/batch.h"
#include "platform/console_layer.h"
#include "platform/program_exit.h"
#include "player/playing_control.h"
#include "settings/settings_reader.h"

namespace bw {

void startCycle(Program& p) {
    p.console.terminal().start();
    p.console.setWindow(1, 1, screenColumns, screenRows);
    p.console.attr = 0;
    p.console.clearWindow();
    setPaletteColour(p, 2, 10, 10, 12);
    setPaletteColour(p, 4, 12, 12, 20);
    for (auto& entry : p.table.entries) entry = FileEntry{};
    p.songText = SongTextBuffer{};
}

void probeAllRecords(Program& p) {
    for (auto& record : p.records) probeModuleHeader(p, record);
}

void browseLoop(Program& p) {
    for (;;) {
        drawFileList(p);
        drawSongText(p);
        drawDetails(p);
        p.state.lastKey = readKeyWhilePlaying(p);
        handleBrowseKey(p);
        if (p.state.editMode) runEditMode(p);
        if (p.state.lastKey == key::enter && confirmExecute(p)) return;
    }
}

namespace {

[[noreturn]] void runCyclesUntilExitScreen(Program& p) {
    for (;;) {
        readSettings(p);
        startCycle(p);
        drawMainScreen(p);
        scanDirectory(p);
        if (p.state.rescanning) matchRecords(p);
        probeAllRecords(p);
        drawTotals(p);
        p.state.currentIndex = 1;
        p.state.editMode = false;
        loadSongText(p);
        browseLoop(p);
        executeBatch(p);
        p.state.rescanning = true;
    }
}

} // namespace

void runCycles(Program& p) {
    try {
        runCyclesUntilExitScreen(p);
    } catch (const ExitScreenRequest&) {
        stopPlaying(p);
        showExitScreen(p);
    }
}

} // namespace bw

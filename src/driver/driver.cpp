#include "driver/driver.h"
#include "reading/file_reading.h"

#include <algorithm>

#include "browser/browse_keys.h"
#include "browser/key_wait.h"
#include "browser/main_screen.h"
#include "browser/panels.h"
#include "catalogue/kept_descriptions.h"
#include "catalogue/records.h"
#include "catalogue/scan.h"
#include "driver/exit_screen.h"
#include "editor/edit_mode.h"
#include "formats/loader.h"
#include "formats/probe.h"
#include "output/batch.h"
#include "platform/console_layer.h"
#include "platform/program_exit.h"
#include "platform/work_pool.h"
#include "program/playing_control.h"
#include "program/screen_layout.h"
#include "settings/settings_reader.h"

namespace bw {

void startCycle(Program& p) {
    p.console.startTerminal();
    clearWholeScreen(p.console);
    setPaletteColour(p.console, listBackground, listTint.r, listTint.g, listTint.b);
    setPaletteColour(p.console, fieldBackground, fieldTint.r, fieldTint.g, fieldTint.b);
    for (auto& entry : p.table.entries) entry = FileEntry{};
    p.songText = SongTextBuffer{};
}

void probeAllRecords(Program& p) {
    // No more threads than records: a directory of three modules starts none of its own.
    const int threads = poolThreads(p.os), records = static_cast<int>(p.records.size());
    WorkPool pool(std::max(1, std::min(threads, records)));
    pool.run(p.records.size(), [&p](std::size_t i) { probeModuleHeader(p.os, p.records[i]); });
}

void browseLoop(Program& p) {
    for (;;) {
        if (p.songTextAbandoned) loadSongText(p);
        drawFileList(p);
        drawSongText(p);
        drawDetails(p);
        drawRealName(p);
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
        // Kept descriptions for the records made new; the others hold what memory has.
        if (p.state.rescanning)
            restoreKeptDescriptions(p, matchRecords(p));
        else
            restoreKeptDescriptions(p);
        probeAllRecords(p);
        drawTotals(p);
        p.state.currentIndex = 1;
        p.state.editMode = false;
        loadSongText(p);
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
        // The exit screen lets the records go; what they hold unsaved is printed at the end.
        p.unsavedAtExit = keepBeforeExit(p);
        showExitScreen(p);
    }
}

} // namespace bw

/*
 * Moves the cursor, the song text and the marks in Program's state, without drawing.
 */
#include "browser/moves.h"

#include "browser/probe_run.h"
#include "formats/loader.h"
#include "reading/file_reading.h"

namespace bw {

void goToFile(Program& p, int index) {
    p.state.currentIndex = index;
    ensureProbed(p, index);
    loadSongText(p);
}

void scrollSongUp(Program& p) {
    if (p.state.songScroll > firstSongScroll) --p.state.songScroll;
}

void scrollSongDown(Program& p) {
    // The panel shows seven lines either side of songScroll, so + 8 is the first line below it.
    if (p.state.songScroll < lastSongScroll && !p.songText.endsAt(p.state.songScroll + 8))
        ++p.state.songScroll;
}

void tagAllFiles(Program& p, TagMark tag) {
    for (int i = 1; i <= p.state.fileCount; ++i) p.table[i].tag = tag;
}

} // namespace bw

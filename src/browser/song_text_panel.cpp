#include "browser/panels.h"
#include "platform/console_layer.h"

namespace bw {
namespace {

bool leftOut(uint8_t b) {
    return b == 7 || b == 8 || b == 10 || b == 13;
}

} // namespace

void drawSongText(Program& p) {
    Console& c = p.console;
    toggleCursor(p);
    c.attr = 11;
    c.setWindow(44, 5, 80, 19);
    c.clearWindow();
    // One row taller than the panel, so that ending the fifteenth line does not scroll it.
    c.setWindow(44, 5, 80, 20);
    for (int i = p.state.songScroll - 7; i <= p.state.songScroll + 7; ++i) {
        if (p.songText.endsAt(i)) break;
        c.attr = 8;
        c.writeNumber(i, 3);
        c.writeChar(':');
        c.attr = 11;
        const auto& line = p.songText[i];
        // All 32 positions, whatever the stored length; control bytes would move the cursor.
        for (std::size_t k = 0; k < line.maxLength; ++k)
            if (!leftOut(line.at(k))) c.writeChar(line.at(k));
        c.endLine();
    }
    c.setWindow(1, 1, screenColumns, screenRows);
    c.attr = 75;
    c.moveCursor(12, 21);
    toggleCursor(p);
}

} // namespace bw

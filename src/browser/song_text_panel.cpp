#include "browser/panels.h"
#include "platform/console_layer.h"
#include "program/screen_layout.h"

namespace bw {
namespace {

bool leftOut(uint8_t b) {
    return b == 7 || b == 8 || b == 10 || b == 13;
}

} // namespace

void drawSongText(Program& p) {
    Console& c = p.console;
    toggleCursor(p.console);
    using namespace layout;
    c.attr = attr::songLine;
    setWindow(c, songText);
    c.clearWindow();
    setWindow(c, songTextDrawing);
    // A folder row's panel stays blank.
    for (int i = p.state.songScroll - 7; p.onFile() && i <= p.state.songScroll + 7; ++i) {
        if (p.songText.endsAt(i)) break;
        c.attr = attr::lineNumber;
        c.writeNumber(i, lineNumberWidth);
        c.writeChar(':');
        c.attr = attr::songLine;
        const auto& line = p.songText[i];
        // All 32 positions, whatever the stored length; control bytes would move the cursor.
        for (std::size_t k = 0; k < line.maxLength; ++k)
            if (!leftOut(line.at(k))) c.writeChar(line.at(k));
        c.endLine();
    }
    setWindow(c, wholeScreen);
    c.attr = attr::fieldValue;
    c.moveCursor(titleField.column, titleField.row);
    toggleCursor(p.console);
}

} // namespace bw

#include <algorithm>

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
    const SongTextBuffer& text = p.songText;
    // A folder row's panel stays blank.
    for (int row = 1, i = p.state.songScroll - 7; p.onFile() && i <= p.state.songScroll + 7;
         ++row, ++i) {
        if (text.endsAt(i)) break;
        c.moveCursor(1, row);
        c.attr = attr::lineNumber;
        // A four-digit number takes the blank after the line, so no character of it is lost.
        c.writeNumber(i, std::max(lineNumberWidth, i >= 1000 ? 4 : 0));
        c.writeChar(':');
        c.attr = attr::songLine;
        const auto& line = text[i];
        // All 32 positions, whatever the stored length; control bytes would move the cursor.
        for (std::size_t k = 0; k < line.maxLength; ++k)
            if (!leftOut(line.at(k))) c.writeChar(line.at(k));
    }
    setWindow(c, wholeScreen);
    c.attr = attr::fieldValue;
    c.moveCursor(titleField.column, titleField.row);
    toggleCursor(p.console);
}

} // namespace bw

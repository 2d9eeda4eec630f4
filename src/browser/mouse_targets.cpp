/*
 * Turns mouse positions into what is drawn there, and clicks and wheel steps into moves.
 * handleListMouse works from the console's last input, so it must run before another input is
 * read; it leaves changing the row to go and scrolling to moves.cpp.
 */
#include "browser/mouse_targets.h"

#include <optional>

#include "browser/moves.h"
#include "program/screen_layout.h"

namespace bw {

namespace {

// The list rows with the marker column beside them, as the highlight bar covers them.
constexpr Rect clickableList{layout::fileList.left, layout::fileList.top, layout::highlightWidth,
                             layout::fileList.bottom};

bool inside(const Rect& r, int column, int row) {
    return column >= r.left && column <= r.right && row >= r.top && row <= r.bottom;
}

bool overList(int column, int row) {
    return inside(clickableList, column, row);
}

// The file shown on the list row at (column, row); 0 where there is none.
std::optional<int> fileAt(const Program& p, int column, int row, int first) {
    if (!overList(column, row)) return std::nullopt;
    // The current row stands on a fixed screen line, so the distance from it gives the index: with
    // row 10 current, a click two lines higher means 8. Folder rows count from 0 downwards.
    int file = p.state.currentIndex + row - layout::currentListRow;
    if (file >= first && file <= p.state.fileCount) return file;
    return std::nullopt;
}

bool overSongText(int column, int row) {
    return inside(layout::songText, column, row);
}

} // namespace

int editFieldAt(const Program& p, int column, int row) {
    for (int f = 1; f <= 4; ++f) {
        const EditField& e = p.editFields[f];
        // The right end is exclusive: column 20 with maxLength 30 covers 20 to 49.
        if (row == e.row && column >= e.column && column < e.column + e.maxLength) return f;
    }
    return 0;
}

void handleListMouse(Program& p, void (*go)(Program&, int), int first) {
    const MouseReport& m = p.console.lastInput().mouse;
    ProgramState& s = p.state;
    // A report that is neither a click nor wheelUp counts as a step down.
    bool up = m.action == MouseReport::Action::wheelUp;
    if (m.action == MouseReport::Action::click) {
        if (auto file = fileAt(p, m.column, m.row, first); file && *file != s.currentIndex)
            go(p, *file);
    } else if (overSongText(m.column, m.row)) {
        up ? scrollSongUp(p) : scrollSongDown(p);
    } else if (overList(m.column, m.row)) {
        if (up && s.currentIndex > first) go(p, s.currentIndex - 1);
        if (!up && s.currentIndex < s.fileCount) go(p, s.currentIndex + 1);
    }
}

} // namespace bw

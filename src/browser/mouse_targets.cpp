#include "browser/mouse_targets.h"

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
int fileAt(const Program& p, int column, int row) {
    if (!overList(column, row)) return 0;
    int file = p.state.currentIndex + row - layout::currentListRow;
    return file >= 1 && file <= p.state.fileCount ? file : 0;
}

bool overSongText(int column, int row) {
    return inside(layout::songText, column, row);
}

} // namespace

int editFieldAt(const Program& p, int column, int row) {
    for (int f = 1; f <= 4; ++f) {
        const EditField& e = p.editFields[f];
        if (row == e.row && column >= e.column && column < e.column + e.maxLength) return f;
    }
    return 0;
}

void handleListMouse(Program& p, void (*go)(Program&, int)) {
    const MouseReport& m = p.console.lastInput().mouse;
    ProgramState& s = p.state;
    bool up = m.action == MouseReport::Action::wheelUp;
    if (m.action == MouseReport::Action::click) {
        if (int file = fileAt(p, m.column, m.row); file != 0 && file != s.currentIndex) go(p, file);
    } else if (overSongText(m.column, m.row)) {
        up ? scrollSongUp(p) : scrollSongDown(p);
    } else if (overList(m.column, m.row)) {
        if (up && s.currentIndex > 1) go(p, s.currentIndex - 1);
        if (!up && s.currentIndex < s.fileCount) go(p, s.currentIndex + 1);
    }
}

} // namespace bw

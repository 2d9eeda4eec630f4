#include "browser/mouse_targets.h"

#include "browser/moves.h"

namespace bw {

bool overList(int column, int row) {
    using namespace mouseArea;
    return column >= listLeft && column <= listRight && row >= listTop && row <= listBottom;
}

int fileAt(const Program& p, int column, int row) {
    if (!overList(column, row)) return 0;
    int file = p.state.currentIndex + row - mouseArea::listCurrentRow;
    return file >= 1 && file <= p.state.fileCount ? file : 0;
}

bool overSongText(int column, int row) {
    using namespace mouseArea;
    return column >= songLeft && column <= songRight && row >= songTop && row <= songBottom;
}

int editFieldAt(const Program& p, int column, int row) {
    for (int f = 1; f <= 4; ++f) {
        const EditField& e = p.editFields[f];
        if (row == e.row && column >= e.column && column < e.column + e.maxLength) return f;
    }
    return 0;
}

void handleBrowseMouse(Program& p) {
    const MouseReport& m = p.console.lastInput().mouse;
    ProgramState& s = p.state;
    bool up = m.action == MouseReport::Action::wheelUp;
    if (m.action == MouseReport::Action::click) {
        if (int file = fileAt(p, m.column, m.row); file != 0 && file != s.currentIndex)
            goToFile(p, file);
    } else if (overSongText(m.column, m.row)) {
        up ? scrollSongUp(p) : scrollSongDown(p);
    } else if (overList(m.column, m.row)) {
        if (up && s.currentIndex > 1) goToFile(p, s.currentIndex - 1);
        if (!up && s.currentIndex < s.fileCount) goToFile(p, s.currentIndex + 1);
    }
}

} // namespace bw

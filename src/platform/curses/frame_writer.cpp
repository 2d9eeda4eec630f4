#include "platform/curses/frame_writer.h"

#include "platform/cp437.h"

namespace bw {

namespace {

const std::array<std::string, 256>& glyphTable() {
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        for (int i = 0; i < 256; ++i) appendUtf8(t[i], cp437Glyph(static_cast<uint8_t>(i)));
        return t;
    }();
    return table;
}

} // namespace

bool isBlankGlyph(uint8_t ch) {
    return ch == ' ' || ch == 0 || ch == 0xFF;
}

ShownCell shownCell(Cell cell, const Looks& looks) {
    Look look = looks[cell.attr];
    if (isBlankGlyph(cell.ch)) return {cell.ch, {-2, look.bg, false}};
    return {cell.ch, look};
}

const std::string& glyphBytes(uint8_t ch) {
    return glyphTable()[ch];
}

void FrameWriter::setPen(Look look, bool blank, std::string& out) {
    if (!blank && pen_.bold != look.bold) {
        if (look.bold) {
            out += codes_.boldOn;
            pen_.bold = true;
        } else {
            // Bold has no end of its own in terminfo: reset, and both colours go with it.
            out += codes_.resetAttributes;
            pen_ = Look{};
        }
    }
    bool fg = !blank && look.fg != pen_.fg && look.fg >= 0;
    bool bg = look.bg != pen_.bg && look.bg >= 0;
    if (fg && bg)
        codes_.appendBothColours(out, look.fg, look.bg);
    else if (fg)
        out += codes_.foreground(look.fg);
    else if (bg)
        out += codes_.background(look.bg);
    if (fg) pen_.fg = look.fg;
    if (bg) pen_.bg = look.bg;
}

void FrameWriter::moveTo(int row, int column, std::string& out) {
    out += codes_.move(row_, column_, row, column);
    row_ = row;
    column_ = column;
}

// A cell the pen would draw as the terminal already shows it: rewriting it may be cheaper than
// moving over it.
bool FrameWriter::writesAsIs(const ShownCell& cell) const {
    if (cell.look.bg != pen_.bg) return false;
    if (isBlankGlyph(cell.ch)) return true;
    return cell.look.fg == pen_.fg && cell.look.bold == pen_.bold;
}

void FrameWriter::clearAll(std::string& out) {
    out += codes_.resetAttributes;
    pen_ = Look{};
    out += codes_.clearScreen;
    for (auto& row : shown_) row.fill({' ', {-2, -1, false}});
    row_ = column_ = 0;
}

void FrameWriter::drawRow(int row, const std::array<ShownCell, screenColumns>& want,
                          std::string& out) {
    auto& shown = shown_[row];
    const int columns = codes_.columnCount();
    // The bottom-right cell of a terminal that scrolls when it is written is left alone.
    const int last = (row == codes_.rowCount() - 1 && columns == screenColumns &&
                      codes_.autoMargins && !codes_.pendingWrap)
                         ? screenColumns - 2
                         : screenColumns - 1;
    for (int c = 0; c <= last; ++c) {
        if (want[c] == shown[c]) continue;
        // Bridge a short gap of unchanged cells by writing them again when that is cheaper
        // than a move.
        if (row_ == row && column_ >= 0 && column_ < c) {
            size_t bridge = 0;
            bool can = true;
            for (int g = column_; g < c && can; ++g) {
                can = writesAsIs(shown[g]);
                bridge += glyphBytes(shown[g].ch).size();
            }
            if (can && bridge < codes_.move(row_, column_, row, c).size()) {
                for (int g = column_; g < c; ++g) out += glyphBytes(shown[g].ch);
                column_ = c;
            }
        }
        const ShownCell& cell = want[c];
        moveTo(row, c, out);
        setPen(cell.look, isBlankGlyph(cell.ch), out);
        out += glyphBytes(cell.ch);
        shown[c] = cell;
        column_ = c + 1;
        // At the terminal's last column the cursor waits to wrap, somewhere on this row;
        // without that wait it is on the next row or not, as the terminal chooses.
        if (column_ >= columns) {
            column_ = -1;
            if (!codes_.pendingWrap) row_ = -1;
        }
    }
}

void FrameWriter::frame(const Screen& now, const Looks& looks, std::string& out) {
    const int visible = now.cursorVisible ? 1 : 0;
    if (!known_) {
        cursorVisible_ = -1;
        clearAll(out);
        known_ = true;
    }
    if (!visible && cursorVisible_ != 0) out += codes_.hideCursor;
    std::array<ShownCell, screenColumns> want;
    for (int r = 0; r < screenRows && r < codes_.rowCount(); ++r) {
        bool same = true;
        for (int c = 0; c < screenColumns; ++c) {
            want[c] = shownCell(now.cells[r][c], looks);
            same = same && want[c] == shown_[r][c];
        }
        if (!same) drawRow(r, want, out);
    }
    if (visible) {
        moveTo(now.cursorRow - 1, now.cursorColumn - 1, out);
        if (cursorVisible_ != 1) out += codes_.showCursor;
    }
    cursorVisible_ = visible;
}

} // namespace bw

#include "platform/curses/frame_writer.h"

#include <algorithm>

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

// The foreground of a blank, which shows none.
constexpr int16_t blankForeground = -2;

// A cell a scroll brought in: the terminal erased it, and no cell of a frame looks like that.
constexpr ShownCell unknownCell{' ', {-3, -3, false}};

// The furthest a band is looked for moved, in rows either way.
constexpr int longestShift = 4;

// A cell as one number, equal where the cells look equal.
uint32_t cellKey(const ShownCell& cell) {
    const uint32_t ch = isBlankGlyph(cell.ch) ? ' ' : cell.ch;
    return ch | static_cast<uint32_t>(cell.look.fg + 3) << 8 |
           static_cast<uint32_t>(cell.look.bg + 3) << 18 |
           static_cast<uint32_t>(cell.look.bold) << 28;
}

using RowKeys = std::array<std::array<uint32_t, screenColumns>, screenRows>;

void keysOf(const ShownRows& rows, RowKeys& keys, int count) {
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < screenColumns; ++c) keys[r][c] = cellKey(rows[r][c]);
}

int sameCells(const std::array<uint32_t, screenColumns>& a,
              const std::array<uint32_t, screenColumns>& b) {
    int n = 0;
    for (int c = 0; c < screenColumns; ++c) n += a[c] == b[c];
    return n;
}

// The `count` bands of the first `rows` rows whose shift by up to four rows leaves the most
// cells of `want` already shown, found from the two frames alone, the best first; none that
// loses more than half a row of them.
std::vector<RowShift> likeliestShifts(const ShownRows& shown, const ShownRows& want, int rows,
                                      size_t count) {
    rows = std::min(rows, screenRows);
    if (rows < 2) return {};
    RowKeys was, now;
    keysOf(shown, was, rows);
    keysOf(want, now, rows);
    // kept[r]: the cells of row r already right where it stays; prefix sums of it and of what
    // each shift leaves right instead.
    std::array<int, screenRows + 1> kept{}, moved{};
    for (int r = 0; r < rows; ++r) kept[r + 1] = kept[r] + sameCells(now[r], was[r]);
    // The best bands so far, the best first, with what each gains.
    std::vector<std::pair<int, RowShift>> best;
    // A band that loses a few cells may still cost fewer bytes: the frame decides.
    const int leastGain = -screenColumns / 2;
    for (int shift = -longestShift; shift <= longestShift; ++shift) {
        const int n = shift < 0 ? -shift : shift;
        if (shift == 0 || n >= rows) continue;
        // moved[r + 1] - moved[r]: what row r gains showing row r + shift.
        for (int r = 0; r < rows; ++r) {
            const int from = r + shift;
            const int gain = from >= 0 && from < rows
                                 ? sameCells(now[r], was[from]) - (kept[r + 1] - kept[r])
                                 : 0;
            moved[r + 1] = moved[r] + gain;
        }
        for (int top = 0; top < rows; ++top)
            for (int bottom = top + n; bottom < rows; ++bottom) {
                // Up: the last n rows of the band come in erased; down: the first n.
                const int inTop = shift > 0 ? bottom - n + 1 : top;
                const int keepTop = shift > 0 ? top : top + n;
                const int keepBottom = shift > 0 ? bottom - n : bottom;
                const int gain =
                    moved[keepBottom + 1] - moved[keepTop] - (kept[inTop + n] - kept[inTop]);
                if (gain <= leastGain || (best.size() == count && gain <= best.back().first))
                    continue;
                if (best.size() == count) best.pop_back();
                auto at = std::find_if(best.begin(), best.end(),
                                       [gain](const auto& b) { return b.first < gain; });
                best.insert(at, {gain, {top, bottom, shift}});
            }
    }
    std::vector<RowShift> bands;
    for (const auto& b : best) bands.push_back(b.second);
    return bands;
}

} // namespace

bool isBlankGlyph(uint8_t ch) {
    return ch == ' ' || ch == 0 || ch == 0xFF;
}

ShownCell shownCell(Cell cell, const Looks& looks) {
    Look look = looks[cell.attr];
    if (isBlankGlyph(cell.ch)) return {cell.ch, {blankForeground, look.bg, false}};
    return {cell.ch, look};
}

const std::string& glyphBytes(uint8_t ch) {
    return glyphTable()[ch];
}

void FrameWriter::setPen(Look look, bool blank, std::string& out) {
    Look& pen = shown_.pen;
    if (!blank && pen.bold != look.bold) {
        if (look.bold) {
            out += codes_.boldOn;
            pen.bold = true;
        } else {
            // Bold has no end of its own in terminfo: reset, and both colours go with it.
            out += codes_.resetAttributes;
            pen = Look{};
        }
    }
    bool fg = !blank && look.fg != pen.fg && look.fg >= 0;
    bool bg = look.bg != pen.bg && look.bg >= 0;
    if (fg && bg)
        codes_.appendBothColours(out, look.fg, look.bg);
    else if (fg)
        out += codes_.foreground(look.fg);
    else if (bg)
        out += codes_.background(look.bg);
    if (fg) pen.fg = look.fg;
    if (bg) pen.bg = look.bg;
}

void FrameWriter::moveTo(int row, int column, std::string& out) {
    out += codes_.move(shown_.row, shown_.column, row, column);
    shown_.row = row;
    shown_.column = column;
}

// A cell the pen would draw as the terminal already shows it: rewriting it may be cheaper than
// moving over it.
bool FrameWriter::writesAsIs(const ShownCell& cell) const {
    const Look& pen = shown_.pen;
    if (cell.look.bg != pen.bg) return false;
    if (isBlankGlyph(cell.ch)) return true;
    return cell.look.fg == pen.fg && cell.look.bold == pen.bold;
}

void FrameWriter::clearAll(std::string& out) {
    out += codes_.resetAttributes;
    shown_.pen = Look{};
    out += codes_.clearScreen;
    for (auto& row : shown_.cells) row.fill({' ', {blankForeground, -1, false}});
    shown_.row = shown_.column = 0;
    // The program's own tab stops, set again with every screen drawn afresh: a terminal that
    // was resized, or a child, may have set the terminal's own again.
    if (!codes_.tabStops().empty()) {
        out += codes_.ownTabs();
        shown_.column = codes_.tabStops().back();
    }
}

// The bottom-right cell of a terminal that scrolls when it is written is left alone.
int FrameWriter::lastColumn(int row) const {
    return row == codes_.rowCount() - 1 && codes_.columnCount() == screenColumns &&
                   codes_.autoMargins && !codes_.pendingWrap
               ? screenColumns - 2
               : screenColumns - 1;
}

// The pen that draws each cell of a row where the frame is drawn one look at a time: its own,
// or for a blank the pen of the nearest glyph of its background on the row, so that a blank
// between two words is written with them.
std::array<Look, screenColumns> pensOf(const ShownRow& want) {
    std::array<int, screenColumns> left, right; // the nearest glyph's column each way, or -1
    for (int c = 0, at = -1; c < screenColumns; ++c) {
        if (!isBlankGlyph(want[c].ch)) at = c;
        left[c] = at;
    }
    for (int c = screenColumns - 1, at = -1; c >= 0; --c) {
        if (!isBlankGlyph(want[c].ch)) at = c;
        right[c] = at;
    }
    std::array<Look, screenColumns> pens;
    for (int c = 0; c < screenColumns; ++c) {
        pens[c] = want[c].look;
        if (left[c] == c) continue;
        int glyph = left[c];
        if (glyph < 0 || (right[c] >= 0 && right[c] - c < c - glyph)) glyph = right[c];
        if (glyph >= 0 && want[glyph].look.bg == want[c].look.bg) pens[c] = want[glyph].look;
    }
    return pens;
}

void FrameWriter::drawRow(int row, const ShownRow& want,
                          const std::array<uint8_t, screenColumns>* pens, uint8_t pen,
                          std::string& out) {
    auto& shown = shown_.cells[row];
    int& atRow = shown_.row;
    int& atColumn = shown_.column;
    const int columns = codes_.columnCount();
    const int last = lastColumn(row);
    for (int c = 0; c <= last; ++c) {
        if (pens ? (*pens)[c] != pen : want[c] == shown[c]) continue;
        // Bridge a short gap of unchanged cells by writing them again when that is cheaper
        // than a move.
        if (atRow == row && atColumn >= 0 && atColumn < c) {
            size_t bridge = 0;
            bool can = true;
            for (int g = atColumn; g < c && can; ++g) {
                can = writesAsIs(shown[g]);
                bridge += glyphBytes(shown[g].ch).size();
            }
            if (can && bridge < codes_.move(atRow, atColumn, row, c).size()) {
                for (int g = atColumn; g < c; ++g) out += glyphBytes(shown[g].ch);
                atColumn = c;
            }
        }
        const ShownCell& cell = want[c];
        moveTo(row, c, out);
        setPen(cell.look, isBlankGlyph(cell.ch), out);
        // A run of one cell said once with a count where the terminal repeats a character;
        // never up to its last column, where a repeat may wrap.
        int run = 1;
        if (codes_.canRepeat() && glyphBytes(cell.ch).size() == 1)
            while (c + run <= last && c + run < columns - 1 && want[c + run] == cell &&
                   (pens ? (*pens)[c + run] == pen || shown[c + run] == cell : true))
                ++run;
        const std::string repeated = run > 2 ? codes_.repeat(cell.ch, run) : std::string();
        if (!repeated.empty() && repeated.size() < static_cast<size_t>(run)) {
            out += repeated;
            for (int k = c; k < c + run; ++k) shown[k] = cell;
            c += run - 1;
        } else {
            out += glyphBytes(cell.ch);
            shown[c] = cell;
        }
        atColumn = c + 1;
        // At the terminal's last column the cursor waits to wrap, somewhere on this row;
        // without that wait it is on the next row or not, as the terminal chooses.
        if (atColumn >= columns) {
            atColumn = -1;
            if (!codes_.pendingWrap) atRow = -1;
        }
    }
}

// The bytes of the colour codes that take the pen `from` to draw `look`.
size_t FrameWriter::penCost(Look from, Look look) {
    const Look kept = shown_.pen;
    shown_.pen = from;
    penCode_.clear();
    setPen(look, look.fg == blankForeground, penCode_);
    shown_.pen = kept;
    return penCode_.size();
}

// The pens `which` (numbers into `looks`) in the order that costs the fewest colour bytes from
// `start` through all of them to `end`: every order where they are few, else nearest first.
std::vector<size_t> FrameWriter::shortestPenOrder(Look start, const std::vector<Look>& looks,
                                                  const std::vector<size_t>& which, Look end) {
    const size_t n = which.size();
    if (n < 2) return which;
    constexpr size_t most = 8;
    std::vector<size_t> from(n), to(n), between(n * n);
    for (size_t i = 0; i < n; ++i) {
        from[i] = penCost(start, looks[which[i]]);
        to[i] = penCost(looks[which[i]], end);
        for (size_t j = 0; j < n; ++j)
            between[i * n + j] = penCost(looks[which[i]], looks[which[j]]);
    }
    std::vector<size_t> result;
    if (n > most) {
        std::vector<bool> done(n);
        size_t at = SIZE_MAX;
        for (size_t k = 0; k < n; ++k) {
            size_t next = SIZE_MAX, least = SIZE_MAX;
            for (size_t j = 0; j < n; ++j) {
                if (done[j]) continue;
                const size_t cost = at == SIZE_MAX ? from[j] : between[at * n + j];
                if (cost < least) least = cost, next = j;
            }
            done[next] = true;
            result.push_back(which[next]);
            at = next;
        }
        return result;
    }
    // Over every set of pens drawn and the last of them: the least cost, and the pen before.
    const size_t sets = size_t{1} << n;
    std::vector<size_t> least(sets * n, SIZE_MAX), before(sets * n, SIZE_MAX);
    for (size_t i = 0; i < n; ++i) least[(size_t{1} << i) * n + i] = from[i];
    for (size_t set = 1; set < sets; ++set)
        for (size_t i = 0; i < n; ++i) {
            const size_t cost = least[set * n + i];
            if (cost == SIZE_MAX) continue;
            for (size_t j = 0; j < n; ++j) {
                if (set & (size_t{1} << j)) continue;
                const size_t next = set | (size_t{1} << j);
                const size_t c = cost + between[i * n + j];
                if (c < least[next * n + j]) {
                    least[next * n + j] = c;
                    before[next * n + j] = i;
                }
            }
        }
    size_t set = sets - 1, last = 0, best = SIZE_MAX;
    for (size_t i = 0; i < n; ++i)
        if (least[set * n + i] != SIZE_MAX && least[set * n + i] + to[i] < best)
            best = least[set * n + i] + to[i], last = i;
    while (last != SIZE_MAX) {
        result.push_back(which[last]);
        const size_t prior = before[set * n + last];
        set &= ~(size_t{1} << last);
        last = prior;
    }
    std::reverse(result.begin(), result.end());
    return result;
}

void FrameWriter::drawChanges(const ShownRows& want, const Screen& now, const RowPens* byLook,
                              std::string& out) {
    const int rows = std::min(screenRows, codes_.rowCount());
    if (!byLook) {
        for (int r = 0; r < rows; ++r)
            if (want[r] != shown_.cells[r]) drawRow(r, want[r], nullptr, 0, out);
    } else {
        // The pen as it is first, then each other pen in the order its first cell comes.
        std::vector<Look> order{shown_.pen};
        std::array<std::array<uint8_t, screenColumns>, screenRows> pens{};
        std::vector<std::array<bool, screenRows>> rowsOf(1);
        for (int r = 0; r < rows; ++r) {
            if (want[r] == shown_.cells[r]) continue;
            const auto& looks = (*byLook)[r];
            for (int c = 0; c <= lastColumn(r); ++c) {
                if (want[r][c] == shown_.cells[r][c]) continue;
                size_t p = 0;
                while (p < order.size() && !(order[p] == looks[c])) ++p;
                if (p == order.size()) {
                    order.push_back(looks[c]);
                    rowsOf.emplace_back();
                }
                pens[r][c] = static_cast<uint8_t>(p + 1);
                rowsOf[p][r] = true;
            }
        }
        // The pen of the last cell to draw goes last, so that the pen is left as drawing row by
        // row leaves it, and the next frame's colour codes are the same.
        std::vector<size_t> passes;
        size_t lastPass = 0;
        for (int r = rows - 1; r >= 0 && !lastPass; --r)
            for (int c = screenColumns - 1; c >= 0 && !lastPass; --c) lastPass = pens[r][c];
        // The others in the order whose colour codes are shortest in all, the last pen's
        // included, so that pens that share a colour half follow each other.
        std::vector<size_t> others;
        for (size_t p = 0; p < order.size() && p < 255; ++p)
            if (p + 1 != lastPass) others.push_back(p);
        const Look end = lastPass ? order[lastPass - 1] : shown_.pen;
        for (size_t p : shortestPenOrder(shown_.pen, order, others, end)) passes.push_back(p);
        if (lastPass) passes.push_back(lastPass - 1);
        // Each pen's rows top down or bottom up, whichever is shorter: a column of digits is
        // cheaper to go up where the terminal has a short code for one row up.
        std::string down, up;
        std::vector<int> rowsOfPen;
        std::vector<ShownRow> kept;
        for (size_t p : passes) {
            rowsOfPen.clear();
            for (int r = 0; r < rows; ++r)
                if (rowsOf[p][r]) rowsOfPen.push_back(r);
            const auto pen = static_cast<uint8_t>(p + 1);
            auto draw = [&](bool bottomUp, std::string& to) {
                for (size_t k = 0; k < rowsOfPen.size(); ++k) {
                    const int r = rowsOfPen[bottomUp ? rowsOfPen.size() - 1 - k : k];
                    drawRow(r, want[r], &pens[r], pen, to);
                }
            };
            if (rowsOfPen.size() < 2) {
                draw(false, out);
                continue;
            }
            kept.clear();
            for (int r : rowsOfPen) kept.push_back(shown_.cells[r]);
            const Look pen0 = shown_.pen;
            const int row0 = shown_.row, column0 = shown_.column;
            down.clear();
            draw(false, down);
            const Look penDown = shown_.pen;
            const int rowDown = shown_.row, columnDown = shown_.column;
            for (size_t k = 0; k < rowsOfPen.size(); ++k) shown_.cells[rowsOfPen[k]] = kept[k];
            shown_.pen = pen0;
            shown_.row = row0;
            shown_.column = column0;
            up.clear();
            draw(true, up);
            if (up.size() < down.size()) {
                out += up;
            } else {
                // Both draw the same cells; only where the pass ends differs.
                out += down;
                shown_.pen = penDown;
                shown_.row = rowDown;
                shown_.column = columnDown;
            }
        }
    }
    if (now.cursorVisible) moveTo(now.cursorRow - 1, now.cursorColumn - 1, out);
}

// Scrolls the band by a scroll region or by deleting and inserting lines, whichever is
// shorter; either moves whole rows of the terminal.
void FrameWriter::scrollBand(RowShift band, std::string& out) {
    const int n = band.shift < 0 ? -band.shift : band.shift;
    // Lines that come in erased take the pen's background on some terminals, also past the
    // 80 columns that the frames draw over again.
    if (codes_.columnCount() > screenColumns && shown_.pen.bg >= 0) {
        out += codes_.resetAttributes;
        shown_.pen = Look{};
    }
    std::string byRegion, byLines;
    if (codes_.hasScrollRegion()) {
        byRegion = codes_.scrollRegion(band.top, band.bottom);
        byRegion += codes_.move(-1, -1, band.shift > 0 ? band.bottom : band.top, 0);
        byRegion += band.shift > 0 ? codes_.scrollForward(n) : codes_.scrollReverse(n);
        byRegion += codes_.scrollRegion(0, codes_.rowCount() - 1);
    }
    // Lines deleted above the band's end and as many inserted: the rows below come back.
    const int deleteAt = band.shift > 0 ? band.top : band.bottom - n + 1;
    const int insertAt = band.shift > 0 ? band.bottom - n + 1 : band.top;
    // Lines are deleted and inserted whatever the column, so the column is left as it is.
    if (codes_.hasLineInsertion()) {
        byLines = codes_.toRow(shown_.row, shown_.column, deleteAt) + codes_.deleteLines(n);
        byLines += codes_.toRow(deleteAt, -1, insertAt) + codes_.insertLines(n);
    }
    const bool lines = !byLines.empty() && (byRegion.empty() || byLines.size() < byRegion.size());
    out += lines ? byLines : byRegion;
    // Where the cursor is after either is the terminal's choice, but for the row of an insert.
    shown_.row = lines ? insertAt : -1;
    shown_.column = -1;

    ShownRows& cells = shown_.cells;
    if (band.shift > 0) {
        for (int r = band.top; r + n <= band.bottom; ++r) cells[r] = cells[r + n];
        for (int r = band.bottom - n + 1; r <= band.bottom; ++r) cells[r].fill(unknownCell);
    } else {
        for (int r = band.bottom; r - n >= band.top; --r) cells[r] = cells[r - n];
        for (int r = band.top; r < band.top + n; ++r) cells[r].fill(unknownCell);
    }
}

void FrameWriter::frame(const Screen& now, const Looks& looks, std::string& out) {
    const int visible = now.cursorVisible ? 1 : 0;
    const bool cleared = !known_;
    if (cleared) {
        cursorVisible_ = -1;
        clearAll(out);
        known_ = true;
    }
    if (!visible && cursorVisible_ != 0) out += codes_.hideCursor;
    ShownRows want;
    for (int r = 0; r < screenRows; ++r)
        for (int c = 0; c < screenColumns; ++c) want[r][c] = shownCell(now.cells[r][c], looks);
    // The terminal's last row is never scrolled: its last cell cannot always be written again.
    // A scroll brings in a whole row to write: with one row changed or none, it never pays.
    int changedRows = 0;
    for (int r = 0; r < screenRows && changedRows < 2; ++r)
        changedRows += want[r] != shown_.cells[r];
    // A few bands are tried: the one that leaves the most cells right may not be the one
    // whose cells left to write cost the fewest bytes.
    constexpr size_t candidates = 3;
    const std::vector<RowShift> bands =
        scrolls_ && !cleared && changedRows >= 2 &&
                (codes_.hasScrollRegion() || codes_.hasLineInsertion())
            ? likeliestShifts(shown_.cells, want, codes_.rowCount() - 1, candidates)
            : std::vector<RowShift>{};
    // Each way is drawn from the same start; the shortest is sent and its picture of the
    // terminal kept.
    // A whole screen drawn afresh goes row by row: one look at a time would save a tenth of
    // its bytes for twice the work, on the frame that the start waits for.
    const int ways = !scrolls_ || cleared ? 1 : 2 + 2 * static_cast<int>(bands.size());
    if (ways == 1) {
        drawChanges(want, now, nullptr, out);
        if (visible && cursorVisible_ != 1) out += codes_.showCursor;
        cursorVisible_ = visible;
        return;
    }
    // Only the rows a way may change are kept aside and put back.
    std::array<bool, screenRows> touched{};
    for (int r = 0; r < screenRows; ++r)
        touched[r] = want[r] != shown_.cells[r] ||
                     std::any_of(bands.begin(), bands.end(),
                                 [r](const RowShift& b) { return r >= b.top && r <= b.bottom; });
    auto copyRows = [&touched](Shown& to, const Shown& from) {
        for (int r = 0; r < screenRows; ++r)
            if (touched[r]) to.cells[r] = from.cells[r];
        to.pen = from.pen;
        to.row = from.row;
        to.column = from.column;
    };
    for (int r = 0; r < screenRows; ++r)
        if (touched[r]) rowPens_[r] = pensOf(want[r]);
    Shown &before = before_, &drawn = drawn_;
    copyRows(before, shown_);
    std::string best, tried;
    for (int way = 0; way < ways; ++way) {
        tried.clear();
        if (way > 0) copyRows(shown_, before);
        if (way >= 2) scrollBand(bands[static_cast<size_t>(way / 2 - 1)], tried);
        drawChanges(want, now, way % 2 == 1 ? &rowPens_ : nullptr, tried);
        if (way == 0 || tried.size() < best.size()) {
            best.swap(tried);
            copyRows(drawn, shown_);
        }
    }
    copyRows(shown_, drawn);
    out += best;
    if (visible && cursorVisible_ != 1) out += codes_.showCursor;
    cursorVisible_ = visible;
}

} // namespace bw

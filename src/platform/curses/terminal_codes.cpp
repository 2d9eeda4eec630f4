#include "platform/curses/terminal_codes.h"

#include <algorithm>

#include <curses.h>
#include <term.h>

#include "platform/terminal_colours.h"

namespace bw {

namespace {

// A capability as it is written, less its padding marks ($<5>): they ask a real serial
// terminal for time, which no terminal emulator needs, and written as they stand they would
// show on the screen.
std::string capability(const char* name) {
    char* found = tigetstr(name);
    if (found == nullptr || found == reinterpret_cast<char*>(-1)) return {};
    std::string s = found;
    for (size_t at = s.find("$<"); at != std::string::npos; at = s.find("$<", at)) {
        size_t end = s.find('>', at);
        // A mark that is never closed stays in the string, and the search ends there.
        if (end == std::string::npos) break;
        s.erase(at, end - at + 1);
    }
    return s;
}

bool flag(const char* name) {
    return tigetflag(name) > 0;
}

std::string format(const std::string& cap, int a, int b = 0, int c = 0, int d = 0) {
    if (cap.empty()) return {};
    // The result lies in a buffer of the library's that a later call may overwrite, so it is
    // copied at once.
    const char* s = tiparm(cap.c_str(), a, b, c, d);
    return s ? s : "";
}

bool isSgr(const std::string& s) {
    // Accepts a single sequence with at least one parameter: the bare "\033[m" is too short, and a
    // second Esc would make joining two of them wrong.
    return s.size() > 3 && s[0] == '\033' && s[1] == '[' && s.back() == 'm' &&
           s.find('\033', 1) == std::string::npos;
}

const std::string& shorter(const std::string& a, const std::string& b) {
    // Empty means missing, not free, so it never wins against a real string; on a tie `a` stays.
    if (a.empty()) return b;
    if (b.empty()) return a;
    return b.size() < a.size() ? b : a;
}

} // namespace

void TerminalCodes::read(int rows, int cols) {
    rows_ = rows;
    columns_ = cols;
    cup_ = capability("cup");
    hpa_ = capability("hpa");
    vpa_ = capability("vpa");
    cuf_ = capability("cuf");
    cub_ = capability("cub");
    cuf1_ = capability("cuf1");
    cub1_ = capability("cub1");
    cuu1_ = capability("cuu1");
    cud1_ = capability("cud1");
    cr_ = capability("cr");
    cud_ = capability("cud");
    cuu_ = capability("cuu");
    setaf_ = capability("setaf");
    setab_ = capability("setab");
    initc_ = capability("initc");
    csr_ = capability("csr");
    ind_ = capability("ind");
    indn_ = capability("indn");
    ri_ = capability("ri");
    rin_ = capability("rin");
    il1_ = capability("il1");
    il_ = capability("il");
    dl1_ = capability("dl1");
    dl_ = capability("dl");
    rep_ = capability("rep");
    ht_ = capability("ht");
    tbc_ = capability("tbc");
    hts_ = capability("hts");
    initialTabs_ = tigetnum("it") > 0 ? tigetnum("it") : 8;
    resetAttributes = capability("sgr0");
    boldOn = capability("bold");
    clearScreen = capability("clear");
    hideCursor = capability("civis");
    showCursor = capability("cnorm");
    originalColours = capability("oc");
    normalScreen = capability("rmcup");
    pendingWrap = flag("xenl");
    autoMargins = flag("am");
    const size_t cells = static_cast<size_t>(rows) * static_cast<size_t>(cols);
    cupCache_.assign(cells, {});
    for (auto* cache : {&hpaCache_, &cufCache_, &cubCache_, &backCache_})
        cache->assign(static_cast<size_t>(cols) + 1, {});
    vpaCache_.assign(static_cast<size_t>(rows), {});
    for (auto* cache : {&cudCache_, &cuuCache_}) cache->assign(static_cast<size_t>(rows) + 1, {});
    for (auto* cache : {&fgCache_, &bgCache_}) cache->assign(256, {});
}

const std::string& TerminalCodes::cached(std::vector<std::string>& cache, size_t index,
                                         const std::string& cap, int a, int b) {
    // A negative number becomes a huge index in the cast to size_t, so colour -1 gives the empty
    // string here.
    if (index >= cache.size() || cap.empty()) return none_;
    std::string& s = cache[index];
    if (s.empty()) s = format(cap, a, b);
    return s;
}

const std::string& TerminalCodes::sameRowMove(int fromColumn, int column) {
    const std::string* best = &none_;
    auto consider = [&best](const std::string& s) { best = &shorter(*best, s); };
    consider(cached(hpaCache_, static_cast<size_t>(column), hpa_, column));
    if (column == 0) consider(cr_);
    // The tab stops are the program's own: a tab goes to the next of them.
    if (std::binary_search(tabStops_.begin(), tabStops_.end(), column) && column < columns_) {
        const auto stopsUpTo = [this](int from, int to) {
            return std::count_if(tabStops_.begin(), tabStops_.end(),
                                 [from, to](int s) { return s > from && s <= to; });
        };
        const size_t n = tabStops_.size();
        if (fromColumn >= 0 && fromColumn < column)
            consider(tabs_[static_cast<size_t>(stopsUpTo(fromColumn, column)) - 1]);
        if (!cr_.empty()) consider(tabs_[n + static_cast<size_t>(stopsUpTo(0, column)) - 1]);
    }
    if (fromColumn >= 0 && column > fromColumn) {
        int n = column - fromColumn;
        if (n == 1) consider(cuf1_);
        consider(cached(cufCache_, static_cast<size_t>(n), cuf_, n));
    } else if (fromColumn >= 0 && column < fromColumn) {
        int n = fromColumn - column;
        consider(cached(cubCache_, static_cast<size_t>(n), cub_, n));
        // A few steps back one at a time: two backspaces are shorter than "\E[2D".
        if (!cub1_.empty() && static_cast<size_t>(n) * cub1_.size() < best->size()) {
            std::string& back = backCache_[static_cast<size_t>(n)];
            if (back.empty())
                for (int i = 0; i < n; ++i) back += cub1_;
            best = &back;
        }
    }
    return *best;
}

const std::string& TerminalCodes::move(int fromRow, int fromColumn, int row, int column) {
    if (fromRow == row && fromColumn == column) return none_;
    const std::string* best =
        &cached(cupCache_, static_cast<size_t>(row * columns_ + column), cup_, row, column);
    auto consider = [&best](const std::string& s) { best = &shorter(*best, s); };
    if (fromRow == row) {
        consider(sameRowMove(fromColumn, column));
    } else if (fromRow >= 0) {
        // Up or down first, the column kept; then along the row where the column differs.
        // No row up is asked of the top row, where a reverse index would scroll.
        const int n = row > fromRow ? row - fromRow : fromRow - row;
        const std::string* vertical = &verticalMove(fromRow, row);
        auto considerTwoSteps = [&](const std::string& first, const std::string& along) {
            if (first.empty() || along.empty() || first.size() + along.size() >= best->size())
                return;
            combined_ = first + along;
            best = &combined_;
        };
        if (fromColumn == column)
            consider(*vertical);
        else
            considerTwoSteps(*vertical, sameRowMove(fromColumn, column));
        // One row down by the one-row code, which may be a line feed: whether the terminal
        // also returns to the first column is the tty's choice, so a move to a column of the
        // row follows that sets it (a carriage return, say). Never asked of the last row,
        // where a line feed would scroll.
        if (n == 1 && row > fromRow) considerTwoSteps(cud1_, sameRowMove(-1, column));
    }
    return *best;
}

std::string TerminalCodes::toRow(int fromRow, int fromColumn, int row) {
    std::string best = move(fromRow, fromColumn, row, 0);
    if (fromRow < 0 || fromRow == row) return fromRow == row ? std::string() : best;
    return shorter(best, verticalMove(fromRow, row));
}

// Up or down to `row`, the column kept. One row up may take the one-row code or a reverse
// index, which moves the cursor up like it away from the top row.
const std::string& TerminalCodes::verticalMove(int fromRow, int row) {
    const int n = row > fromRow ? row - fromRow : fromRow - row;
    const std::string& counted =
        shorter(cached(vpaCache_, static_cast<size_t>(row), vpa_, row),
                cached(row > fromRow ? cudCache_ : cuuCache_, static_cast<size_t>(n),
                       row > fromRow ? cud_ : cuu_, n));
    return n == 1 && row < fromRow ? shorter(shorter(counted, cuu1_), ri_) : counted;
}

const std::string& TerminalCodes::foreground(int colour) {
    return cached(fgCache_, static_cast<size_t>(colour), setaf_, colour);
}

const std::string& TerminalCodes::background(int colour) {
    return cached(bgCache_, static_cast<size_t>(colour), setab_, colour);
}

void TerminalCodes::appendBothColours(std::string& out, int fg, int bg) {
    const std::string &f = foreground(fg), &b = background(bg);
    // Drops the first one's final `m` and the second one's "\033[": "\033[31m" and "\033[44m"
    // become "\033[31;44m", 8 bytes for 10. Other forms, or a missing one, are written one after
    // the other.
    if (isSgr(f) && isSgr(b)) {
        out.append(f, 0, f.size() - 1);
        out += ';';
        out.append(b, 2);
    } else {
        out += f;
        out += b;
    }
}

std::string TerminalCodes::colourDefinition(int entry, Rgb rgb) const {
    // initc takes each component on a scale of 0 to 1000, hence the conversion.
    return format(initc_, entry, dacToPermille(rgb.r), dacToPermille(rgb.g), dacToPermille(rgb.b));
}

bool TerminalCodes::hasLineInsertion() const {
    return (!il1_.empty() || !il_.empty()) && (!dl1_.empty() || !dl_.empty());
}

std::string TerminalCodes::scrollRegion(int top, int bottom) const {
    return format(csr_, top, bottom);
}

namespace {

// `count` times the one-line code, or the code with a count where that is shorter.
std::string repeated(const std::string& one, const std::string& counted, int count) {
    std::string each;
    if (!one.empty())
        for (int i = 0; i < count; ++i) each += one;
    return shorter(each, format(counted, count));
}

} // namespace

std::string TerminalCodes::scrollForward(int count) const {
    return repeated(ind_, indn_, count);
}

std::string TerminalCodes::scrollReverse(int count) const {
    return repeated(ri_, rin_, count);
}

bool TerminalCodes::useTabStops(std::vector<int> stops) {
    tabStops_.clear();
    tabs_.clear();
    std::sort(stops.begin(), stops.end());
    stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
    stops.erase(std::remove_if(stops.begin(), stops.end(), [](int c) { return c <= 0; }),
                stops.end());
    if (ht_.empty() || tbc_.empty() || hts_.empty() || cup_.empty() || stops.empty()) return false;
    tabStops_ = std::move(stops);
    const size_t n = tabStops_.size();
    for (size_t k = 1; k <= n; ++k) tabs_.push_back(k == 1 ? ht_ : tabs_.back() + ht_);
    for (size_t k = 1; k <= n; ++k) tabs_.push_back(cr_ + tabs_[k - 1]);
    return true;
}

std::string TerminalCodes::defaultTabs(int width) const {
    if (tabStops_.empty()) return {};
    std::string out = tbc_;
    for (int c = initialTabs_; c < width; c += initialTabs_) out += format(cup_, 0, c) + hts_;
    return out;
}

std::string TerminalCodes::ownTabs() const {
    std::string out = tbc_;
    for (int c : tabStops_) out += format(cup_, 0, c) + hts_;
    return out;
}

std::string TerminalCodes::repeat(uint8_t ch, int count) const {
    return format(rep_, ch, count);
}

std::string TerminalCodes::insertLines(int count) const {
    return repeated(il1_, il_, count);
}

std::string TerminalCodes::deleteLines(int count) const {
    return repeated(dl1_, dl_, count);
}

} // namespace bw

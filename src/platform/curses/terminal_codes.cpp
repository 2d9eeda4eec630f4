/*
 * Turns the terminal description into the byte strings that move the cursor and set colours. read
 * copies the capabilities of the library's current terminal and sizes the caches, so it comes
 * before everything else, and again when the size changes. After that, moves and colours are
 * formatted at first use and handed out as references, which hold until the next read. An empty
 * string stands throughout for something the terminal cannot do.
 */
#include "platform/curses/terminal_codes.h"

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
    cr_ = capability("cr");
    setaf_ = capability("setaf");
    setab_ = capability("setab");
    initc_ = capability("initc");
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
    // assign, unlike resize, also drops the strings already formatted, which another terminal or
    // width would make wrong.
    cupCache_.assign(cells, {});
    for (auto* cache : {&hpaCache_, &cufCache_, &cubCache_})
        cache->assign(static_cast<size_t>(cols) + 1, {});
    vpaCache_.assign(static_cast<size_t>(rows), {});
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

const std::string& TerminalCodes::move(int fromRow, int fromColumn, int row, int column) {
    if (fromRow == row && fromColumn == column) return none_;
    // The absolute move is right from anywhere, so it is the first candidate; with 80 columns, row
    // 2, column 5 has slot 165. A shorter one replaces it: from column 10 to 11 of row 5, "\033[C"
    // (3 bytes) beats "\033[6;12H" (7).
    const std::string* best =
        &cached(cupCache_, static_cast<size_t>(row * columns_ + column), cup_, row, column);
    auto consider = [&best](const std::string& s) { best = &shorter(*best, s); };
    if (fromRow == row) {
        consider(cached(hpaCache_, static_cast<size_t>(column), hpa_, column));
        if (column == 0) consider(cr_);
        // Relative moves need a known start; from column -1 only the absolute forms are left.
        if (fromColumn >= 0 && column > fromColumn) {
            int n = column - fromColumn;
            if (n == 1) consider(cuf1_);
            consider(cached(cufCache_, static_cast<size_t>(n), cuf_, n));
        } else if (fromColumn >= 0 && column < fromColumn) {
            int n = fromColumn - column;
            if (n == 1) consider(cub1_);
            consider(cached(cubCache_, static_cast<size_t>(n), cub_, n));
        }
    } else if (fromRow >= 0 && fromColumn == column) {
        // vpa leaves the column alone, so it serves only when the column is already right.
        consider(cached(vpaCache_, static_cast<size_t>(row), vpa_, row));
    }
    return *best;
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

} // namespace bw

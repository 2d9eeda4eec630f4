#include "browser/key_table.h"

#include <algorithm>

#include "platform/console_layer.h"
#include "program/screen_layout.h"

namespace bw {
namespace {

constexpr std::size_t panelLines = layout::songText.bottom - layout::songText.top + 1;
constexpr HelpLine nextPage{attr::helpLine, "PgDn      - More Keys"};
constexpr HelpLine previousPage{attr::helpLine, "PgUp      - Back"};

// The help as pages of the panel's height; only a help longer than the panel has pages, each
// with a line for its turn.
std::vector<std::vector<HelpLine>> pagesOf(const std::vector<HelpLine>& lines) {
    if (lines.size() <= panelLines) return {lines};
    std::vector<std::vector<HelpLine>> pages;
    for (std::size_t at = 0; at < lines.size(); at += panelLines - 1) {
        const std::size_t end = std::min(lines.size(), at + panelLines - 1);
        pages.emplace_back(lines.begin() + static_cast<std::ptrdiff_t>(at),
                           lines.begin() + static_cast<std::ptrdiff_t>(end));
        pages.back().push_back(end < lines.size() ? nextPage : previousPage);
    }
    return pages;
}

} // namespace

const KeyRow* findKey(KeyTable table, KeyCode k) {
    for (const KeyRow& row : table)
        if (k != 0 && (row.keys[0] == k || row.keys[1] == k)) return &row;
    return nullptr;
}

bool actOnKey(KeyTable table, Program& p, KeyCode k) {
    const KeyRow* row = findKey(table, k);
    if (!row) return false;
    if (row->act) row->act(p);
    return true;
}

std::vector<HelpLine> helpLines(KeyTable table) {
    std::vector<HelpLine> lines;
    for (const KeyRow& row : table)
        if (!row.help.text.empty()) lines.push_back(row.help);
    return lines;
}

void showKeyHelp(Program& p, KeyTable table) {
    const auto pages = pagesOf(helpLines(table));
    toggleCursor(p.console);
    for (std::size_t page = 0;;) {
        drawHelp(p, pages[page]);
        // The whole stroke, so that an arrow's scan code is not typed into a field.
        const KeyCode k = readKeyCode(p.console);
        if (k == key::pgDn && page + 1 < pages.size())
            ++page;
        else if (k == key::pgUp && page > 0)
            --page;
        else
            break;
    }
    toggleCursor(p.console);
}

} // namespace bw

#pragma once

#include <array>
#include <span>

#include "browser/help_screen.h"
#include "program/program.h"

namespace bw {

// One row of a mode's table of keys: the keys it binds, what they do, and its line of the
// help. The key handler and the help page of a mode are both made from its table, so a key
// bound is a key the help can tell, in the table's order.
struct KeyRow {
    std::array<KeyCode, 2> keys{};   // 0: none, a line of the help alone (a legend)
    void (*act)(Program&) = nullptr; // none: taken before the mode sees it, or nothing at all
    HelpLine help{};                 // no text: not a line of its own (told on another line)
};

using KeyTable = std::span<const KeyRow>;

// The row that binds `k`; none when the table does not bind it.
const KeyRow* findKey(KeyTable table, KeyCode k);
// Carries out `k` by the table: true when a row bound it.
bool actOnKey(KeyTable table, Program& p, KeyCode k);
// The lines of the table's help, in its order.
std::vector<HelpLine> helpLines(KeyTable table);
// Alt-H: the table's help over the song text panel, a page at a time. A help longer than the
// panel ends each page with a line that says how to turn it; PgDn and PgUp turn the pages
// where there is one to turn to, any other stroke ends the help and is dropped.
void showKeyHelp(Program& p, KeyTable table);

} // namespace bw

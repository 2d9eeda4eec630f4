#include "browser/help_screen.h"

namespace bw {

void drawHelp(Program& p, std::span<const HelpLine> lines) {
    Console& c = p.console;
    c.attr = 15;
    c.setWindow(44, 5, 80, 19);
    c.clearWindow();
    for (const auto& line : lines) {
        c.attr = line.attr;
        c.write(line.text);
        // Not after the last: on the window's bottom row that would scroll the first away.
        if (&line != &lines.back()) c.endLine();
    }
    c.setWindow(1, 1, screenColumns, screenRows);
}

} // namespace bw

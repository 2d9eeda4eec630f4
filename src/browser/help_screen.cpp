#include "browser/help_screen.h"

#include "platform/console_layer.h"
#include "program/screen_layout.h"

namespace bw {

void drawHelp(Program& p, std::span<const HelpLine> lines) {
    Console& c = p.console;
    c.attr = attr::helpKey;
    setWindow(c, layout::songText);
    c.clearWindow();
    for (const auto& line : lines) {
        c.attr = line.attr;
        c.write(line.text);
        // Not after the last: on the window's bottom row that would scroll the first away.
        if (&line != &lines.back()) c.endLine();
    }
    setWindow(c, layout::wholeScreen);
}

} // namespace bw

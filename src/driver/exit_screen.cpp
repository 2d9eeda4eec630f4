#include "driver/exit_screen.h"

#include "browser/layout.h"
#include "platform/program_exit.h"

namespace bw {

void showExitScreen(Program& p) {
    p.console.restorePalette();
    p.console.setWindow(1, 1, screenColumns, screenRows);
    p.console.attr = attr::black;
    p.console.clearWindow();
    p.records.clear();
    const std::vector<ExitLine> lines{{9, "Blurbwright v1.1b"},
                                      {13, "Thank you for using Blurbwright"},
                                      {7, ""},
                                      {11, "Version 1.1b : Released 09-03-95"}};
    for (const auto& line : lines) {
        p.console.attr = line.attr;
        p.console.write(line.text);
        p.console.endLine();
    }
    endProgram(0, lines);
}

} // namespace bw

/*
 * Puts back the palette, clears the screen, shows the farewell lines and ends the program with
 * code 0.
 */
#include "driver/exit_screen.h"

#include "platform/program_exit.h"
#include "program/screen_layout.h"

namespace bw {

void showExitScreen(Program& p) {
    p.console.restorePalette();
    clearWholeScreen(p.console);
    // Whatever is still wanted from the records must be taken before this call.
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

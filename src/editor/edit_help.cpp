#include <string>

#include "browser/help_screen.h"
#include "editor/edit_mode.h"

namespace bw {

void showEditHelp(Program& p) {
    const std::string next = std::string("Enter, \x19") + " -    Next Element";
    const std::string previous = std::string("\x18") + " - Previous Element";
    const std::string scroll =
        std::string("Ctrl+Pg\x18\x19") + " Pg,\x18\x19" + " - Scroll Song Text";
    const HelpLine lines[] = {{15, next},
                              {15, previous},
                              {7, "F1  -    Previous File"},
                              {7, "F2  -        Next File"},
                              {7, "F3  -        PgUp File"},
                              {7, "F4  -        PgDn File"},
                              {7, "F5  -        Home File"},
                              {7, "F6  -         End File"},
                              {7, "F7  -           Unused"},
                              {7, "F8  -        Untag One"},
                              {7, "F9  -     Compress+Diz"},
                              {7, "F10 - Compress+Diz+Del"},
                              {15, "TAB, ESC  - Toggle Out of Edit Mode"},
                              {15, scroll},
                              {7, "Alt-P     - Play/Stop Module"}};
    drawHelp(p, lines);
}

} // namespace bw

#include <string>

#include "browser/browse_keys.h"
#include "browser/help_screen.h"

namespace bw {

void showBrowseHelp(Program& p) {
    const std::string marks1 = std::string("F1 : \x01") + "  F2 : \x02" + "  F3 : \x03";
    const std::string marks2 = std::string("F4 : \xFF") + "  F5 : \x01" + "  F6 : \x02";
    const std::string scroll = std::string("Ctrl+Pg\x18\x19") + " - Scroll Song Text";
    const HelpLine lines[] = {{15, "Enter - Execute   | ESC - Quit"},
                              {15, "Space - Untag One | Del - Untag All "},
                              {7, "F1 -         Compress+Diz"},
                              {7, "F2 -     Compress+Diz+Del"},
                              {7, "F3 -     Make File_ID.Diz"},
                              {7, "F4 -            Untag One"},
                              {7, "F5 -     All Compress+Diz"},
                              {7, "F6 - All Compress+Diz+Del"},
                              {7, "F7 -            Untag All"},
                              {15, marks1},
                              {15, marks2},
                              {7, "TAB       - Toggle Into Edit Mode"},
                              {7, scroll},
                              {7, "Alt-P     - Play/Stop Module"}};
    drawHelp(p, lines);
}

} // namespace bw

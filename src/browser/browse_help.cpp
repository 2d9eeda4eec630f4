/*
 * Puts a fixed page of key help over the song text panel: the rows are built here as colour and
 * text pairs and handed in one call to drawHelp, which draws them from top to bottom.
 */
#include <string>

#include "browser/browse_keys.h"
#include "browser/help_screen.h"
#include "program/screen_layout.h"

namespace bw {

void drawBrowseHelp(Program& p) {
    // HelpLine holds only a string_view, so these three strings need names: they must live until
    // drawHelp returns, and a temporary put straight into the array would be gone by then.
    const std::string marks1 = std::string("F1 : \x01") + "  F2 : \x02" + "  F3 : \x03";
    const std::string marks2 = std::string("F4 : \xFF") + "  F5 : \x01" + "  F6 : \x02";
    const std::string scroll = std::string("Ctrl+Pg\x18\x19") + " - Scroll Song Text";
    // drawHelp does not split into pages, so the rows must fit the panel's height.
    const HelpLine lines[] = {{attr::helpKey, "Enter - Execute   | ESC - Quit"},
                              {attr::helpKey, "Space - Untag One | Del - Untag All "},
                              {attr::helpLine, "F1 -         Compress+Diz"},
                              {attr::helpLine, "F2 -     Compress+Diz+Del"},
                              {attr::helpLine, "F3 -     Make File_ID.Diz"},
                              {attr::helpLine, "F4 -            Untag One"},
                              {attr::helpLine, "F5 -     All Compress+Diz"},
                              {attr::helpLine, "F6 - All Compress+Diz+Del"},
                              {attr::helpLine, "F7 -            Untag All"},
                              {attr::helpKey, marks1},
                              {attr::helpKey, marks2},
                              {attr::helpLine, "TAB       - Toggle Into Edit Mode"},
                              {attr::helpLine, scroll},
                              {attr::helpLine, "Alt-P     - Play/Stop Module"},
                              {attr::helpLine, "Alt-F/N   - Find/Find Next"}};
    drawHelp(p, lines);
}

} // namespace bw

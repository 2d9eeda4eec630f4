/*
 * Draws the list of edit mode's keys by handing drawHelp a fixed array of lines, each a text with
 * its colour. Nothing here looks at which keys are bound: editTable in edit_mode.cpp holds the
 * same texts beside its actions, so a key changed there has to be changed here by hand.
 */
#include <string>

#include "browser/help_screen.h"
#include "editor/edit_mode.h"
#include "program/screen_layout.h"

namespace bw {

void drawEditHelp(Program& p) {
    // Bytes 18 and 19 hex are the up and down arrows of code page 437. These three strings are
    // named locals so that they live until drawHelp returns.
    const std::string next = std::string("Enter, \x19") + " -    Next Element";
    const std::string previous = std::string("\x18") + " - Previous Element";
    const std::string scroll =
        std::string("Ctrl+Pg\x18\x19") + " Pg,\x18\x19" + " - Scroll Song Text";
    const HelpLine lines[] = {{attr::helpKey, next},
                              {attr::helpKey, previous},
                              {attr::helpLine, "F1  -    Previous File"},
                              {attr::helpLine, "F2  -        Next File"},
                              {attr::helpLine, "F3  -        PgUp File"},
                              {attr::helpLine, "F4  -        PgDn File"},
                              {attr::helpLine, "F5  -        Home File"},
                              {attr::helpLine, "F6  -         End File"},
                              {attr::helpLine, "F7  -           Unused"},
                              {attr::helpLine, "F8  -        Untag One"},
                              {attr::helpLine, "F9  -     Compress+Diz"},
                              {attr::helpLine, "F10 - Compress+Diz+Del"},
                              {attr::helpKey, "TAB, ESC  - Toggle Out of Edit Mode"},
                              {attr::helpKey, scroll},
                              {attr::helpLine, "Alt-P     - Play/Stop Module"}};
    drawHelp(p, lines);
}

} // namespace bw

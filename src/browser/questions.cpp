#include <string_view>

#include "browser/browse_keys.h"
#include "browser/panels.h"
#include "browser/walk.h"
#include "program/screen_layout.h"

namespace bw {
namespace {

// "Are You Sure?(Y/n)" on the highlight bar until Y, N, Enter or Esc. The terminal delivers
// strokes whole, so an extended key is ignored as a whole rather than by its scan code.
uint8_t askYesNo(Program& p, std::string_view question = "Are You Sure?(Y/n)") {
    Console& c = p.console;
    c.attr = attr::question;
    setWindow(c, layout::question);
    c.clearWindow();
    c.write(question);
    uint8_t answer = 0;
    for (;;) {
        std::vector<uint8_t> stroke = c.readStroke();
        if (stroke.size() != 1) continue;
        answer = stroke[0];
        if (answer >= 'a' && answer <= 'z') answer = static_cast<uint8_t>(answer - 'a' + 'A');
        if (answer == key::enter || answer == key::esc || answer == 'N' || answer == 'Y') break;
    }
    setWindow(c, layout::wholeScreen);
    return answer;
}

} // namespace

bool confirmQuit(Program& p) {
    // Marks left in other folders are named on the bottom bar while the question stands.
    p.state.keyMessage = marksElsewhereNotice(p);
    drawRealName(p);
    // With descriptions that did not reach the disk, only a deliberate Y throws them away: a
    // second Esc does not.
    const bool quit = !p.state.keptSaveFailure.empty()
                          ? askYesNo(p, "Not saved! Are You Sure?(Y/n)") == 'Y'
                          : askYesNo(p) != 'N';
    p.state.keyMessage.clear();
    return quit;
}

bool confirmExecute(Program& p) {
    uint8_t answer = askYesNo(p);
    return answer == 'Y' || answer == key::enter;
}

} // namespace bw

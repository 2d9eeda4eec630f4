#include "browser/browse_keys.h"

namespace bw {
namespace {

// "Are You Sure?(Y/n)" on the highlight bar until Y, N, Enter or Esc. The terminal delivers
// strokes whole, so an extended key is ignored as a whole rather than by its scan code.
uint8_t askYesNo(Program& p) {
    Console& c = p.console;
    c.attr = 94;
    c.setWindow(1, 12, 42, 12);
    c.clearWindow();
    c.write("Are You Sure?(Y/n)");
    uint8_t answer = 0;
    for (;;) {
        std::vector<uint8_t> stroke = c.readStroke();
        if (stroke.size() != 1) continue;
        answer = stroke[0];
        if (answer >= 'a' && answer <= 'z') answer = static_cast<uint8_t>(answer - 'a' + 'A');
        if (answer == key::enter || answer == key::esc || answer == 'N' || answer == 'Y') break;
    }
    c.setWindow(1, 1, screenColumns, screenRows);
    return answer;
}

} // namespace

bool confirmQuit(Program& p) {
    return askYesNo(p) != 'N';
}

bool confirmExecute(Program& p) {
    uint8_t answer = askYesNo(p);
    return answer == 'Y' || answer == key::enter;
}

} // namespace bw

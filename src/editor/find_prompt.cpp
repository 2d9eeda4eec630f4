#include "editor/find_prompt.h"

#include "browser/find_next.h"
#include "browser/panels.h"
#include "editor/line_editor.h"
#include "program/screen_layout.h"

namespace bw {

void runFindPrompt(Program& p) {
    using namespace layout;
    p.state.findPrompt = false;
    // The label on the bar, the rule's first: the line editor draws the text right of it.
    p.state.prompt = findLabel;
    drawRealName(p);
    BoundedString<255> text(p.state.findText);
    KeySet exits;
    exits.set(key::enter).set(key::esc);
    constexpr int column = realNameColumn + static_cast<int>(findLabel.size());
    constexpr int width = realNameWidth - static_cast<int>(findLabel.size());
    p.console.setWindow(1, 1, screenColumns, screenRows);
    p.console.attr = attr::bottomBar;
    KeyCode exit = 0;
    bool typed = false;
    editLine(p, text, width, column, bottomBarRow, printableBytes(), exits, exit, typed);
    p.state.prompt.clear();
    if (exit != key::enter || text.empty()) return;
    p.state.findText = text.str();
    findNextFile(p);
}

} // namespace bw

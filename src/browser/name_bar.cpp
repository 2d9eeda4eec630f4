#include "browser/panels.h"
#include "browser/text_out.h"
#include "platform/cp437.h"
#include "program/screen_layout.h"

namespace bw {

namespace {

// The current row's real name: a folder's, a file's, a packed module's archive then its
// module member's; for an empty list what it lacks.
std::string rowName(Program& p) {
    if (const FolderEntry* folder = p.currentFolder()) return folder->realName;
    if (!p.onFile()) return std::string(layout::noFileFound);
    std::string real = p.currentEntry().realName;
    if (!p.current().member.empty()) real += ": " + p.current().member;
    return real;
}

} // namespace

std::string bottomBarText(Program& p) {
    using namespace layout;
    // One rule for the bar: the prompt being typed, the last key's message, a standing notice
    // (descriptions not saved, ...), then the row's real name.
    for (const std::string* text : {&p.state.prompt, &p.state.keyMessage, &p.notice})
        if (!text->empty()) return text->substr(0, realNameWidth);
    return keepEnd(cp437FromUtf8(rowName(p), '?'), realNameWidth);
}

void drawRealName(Program& p) {
    using namespace layout;
    const std::string name = bottomBarText(p);
    // Straight into the cells, as the path on row 2: the cursor stays where the fields want it.
    for (int i = 0; i < realNameWidth; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        const uint8_t ch = k < name.size() ? static_cast<uint8_t>(name[k]) : ' ';
        p.console.cell(realNameColumn + i, bottomBarRow) = {ch, attr::bottomBar};
    }
}

} // namespace bw

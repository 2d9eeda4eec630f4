#include "browser/panels.h"
#include "browser/text_out.h"
#include "platform/cp437.h"
#include "program/screen_layout.h"

namespace bw {

void drawRealName(Program& p) {
    using namespace layout;
    // A notice of the program (descriptions not saved, ...) stands in the name's place while set.
    // A packed module: the archive's name, then its module member's.
    std::string real = p.currentEntry().realName;
    if (!p.current().member.empty()) real += ": " + p.current().member;
    const std::string name = p.notice.empty() ? keepEnd(cp437FromUtf8(real, '?'), realNameWidth)
                                              : p.notice.substr(0, realNameWidth);
    // Straight into the cells, as the path on row 2: the cursor stays where the fields want it.
    for (int i = 0; i < realNameWidth; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        const uint8_t ch = k < name.size() ? static_cast<uint8_t>(name[k]) : ' ';
        p.console.cell(realNameColumn + i, bottomBarRow) = {ch, attr::bottomBar};
    }
}

} // namespace bw

#include "browser/notice_bar.h"

namespace bw {

namespace {

// One blank after " Press Alt-H for help", in the bar's colour.
constexpr int noticeColumn = 23;
constexpr uint8_t bottomBarAttr = 30;

} // namespace

void drawNotice(Program& p) {
    // Straight into the cells: the bar's last cell stays untouched, so nothing scrolls.
    for (int column = noticeColumn; column < screenColumns; ++column) {
        std::size_t i = static_cast<std::size_t>(column - noticeColumn);
        auto ch = i < p.notice.size() ? static_cast<uint8_t>(p.notice[i]) : uint8_t{' '};
        p.console.cell(column, screenRows) = {ch, bottomBarAttr};
    }
}

} // namespace bw

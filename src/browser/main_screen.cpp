/*
 * Paints the fixed parts of the screen, the bars, frame, labels and empty fields, and separately
 * the totals row. drawMainScreen clears the whole window first, so it has to run before anything
 * that puts values on the screen; for a new list clearList calls it, and showList calls drawTotals
 * once the counts are set.
 */
#include "browser/main_screen.h"

#include <array>
#include <string_view>

#include "browser/text_out.h"
#include "platform/cp437.h"
#include "program/screen_layout.h"

namespace bw {
namespace {

struct DetailLabel {
    std::string_view label;
    FieldPlace field; // the label stands right before it
    bool endsLine;
};

constexpr std::array<DetailLabel, 7> detailLabels{{
    {"Title    : ", layout::titleField, false},
    {"Format   : ", layout::formatField, true},
    {"Channels : ", layout::channelsField, true},
    {"Author   : ", layout::authorField, false},
    {"Comment  : ", layout::commentField, true},
    {"SongStyle: ", layout::styleField, false},
    {"Date     : ", layout::dateField, true},
}};

constexpr std::size_t pathWidth = layout::pathWidth;

} // namespace

// Collects the digits lowest first, then writes them back from the highest, with a comma wherever
// a multiple of three is still to come: 1234567 has n = 7, so commas follow the digits at i = 6
// and i = 3, giving 1,234,567.
std::string groupDigits(int64_t value) {
    // The largest int64_t has 19 digits, so the array cannot overflow.
    std::array<char, 20> digits{};
    int n = 0;
    uint64_t v = value < 0 ? 0 : static_cast<uint64_t>(value);
    // Runs once even for 0, which would otherwise give an empty text.
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    std::string text;
    for (int i = n - 1; i >= 0; --i) {
        text += digits[i];
        if (i > 0 && i % 3 == 0) text += ',';
    }
    return text;
}

std::string shownDirectory(const std::string& path) {
    // Converted before it is cut, so the width counts screen cells, not UTF-8 bytes.
    return keepEnd(cp437FromUtf8(path, '?'), pathWidth);
}

void drawMainScreen(Program& p) {
    using namespace layout;
    Console& c = p.console;
    setWindow(c, wholeScreen);
    c.clearWindow();

    c.attr = attr::titleBar;
    writeRepeated(c, ' ', screenColumns);
    c.moveCursor(programNameColumn, titleBarRow);
    c.write(programName);
    c.endLine();

    c.moveCursor(1, pathRow);
    c.attr = attr::pathLabel;
    c.write(layout::pathLabel);
    // The path goes straight into the cells: a byte of a directory name must not move the
    // cursor or wrap the row.
    std::string shown = p.walk.shown.empty() ? p.os.currentDirectory() : p.walk.shown;
    // Inside a pack its name follows the directory; at the root no second slash is added, so / and
    // a.zip give /a.zip.
    if (!p.walk.pack.empty()) shown += (shown.ends_with('/') ? "" : "/") + p.walk.pack;
    std::string path = shownDirectory(shown);
    for (std::size_t i = 0; i < path.size(); ++i)
        c.cell(pathColumn + static_cast<int>(i), pathRow) = {static_cast<uint8_t>(path[i]),
                                                             attr::pathText};

    c.moveCursor(1, upperSeparatorRow);
    c.attr = attr::upperFrame;
    writeRepeated(c, 205, screenColumns);
    c.moveCursor(separatorColumn, upperSeparatorRow);
    c.writeChar(203);

    c.attr = attr::frame;
    // Reaches into the lower separator row too, where the separator and its crossing are written
    // over it further down.
    for (int r = fileList.top; r <= lowerSeparatorRow; ++r) {
        c.moveCursor(separatorColumn, r);
        c.writeChar(186);
    }

    c.attr = attr::bottomBar;
    c.moveCursor(1, bottomBarRow);
    writeRepeated(c, ' ', bottomBarWidth);
    c.moveCursor(1, bottomBarRow);
    c.write(helpHint);

    c.attr = attr::emptyListRow;
    c.moveCursor(fileList.left, fileList.top);
    for (int r = 0; r < listRows; ++r) {
        writeRepeated(c, ' ', listRowWidth);
        c.endLine();
    }

    c.attr = attr::frame;
    c.moveCursor(1, lowerSeparatorRow);
    writeRepeated(c, 205, screenColumns);
    c.moveCursor(separatorColumn, lowerSeparatorRow);
    c.writeChar(202);

    for (const auto& d : detailLabels) {
        // Placed backwards from the field: an 11-character label for a field at column 12 starts
        // at column 1.
        c.moveCursor(d.field.column - static_cast<int>(d.label.size()), d.field.row);
        c.attr = attr::detailLabel;
        c.write(d.label);
        c.attr = attr::emptyField;
        writeRepeated(c, ' ', d.field.width);
        if (d.endsLine) c.endLine();
    }
    c.moveCursor(1, upperSeparatorRow);
}

void drawTotals(Program& p) {
    using namespace layout;
    Console& c = p.console;
    c.moveCursor(filesLabelColumn, totalsRow);
    c.attr = attr::totalsLabel;
    c.write("Files : ");
    c.attr = attr::totalsNumber;
    writeRight(c, groupDigits(p.state.fileCount), fileCountWidth);
    c.endLine();
    c.moveCursor(totalLabelColumn, totalsRow);
    c.attr = attr::totalsLabel;
    c.write("Total : ");
    c.attr = attr::totalsNumber;
    // Commas count towards the width: 1,234,567 takes nine columns.
    writeRight(c, groupDigits(p.state.totalBytes), totalBytesWidth);
    c.attr = attr::totalsLabel;
    c.write("  bytes");
    c.endLine();
}

} // namespace bw

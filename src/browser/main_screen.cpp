#include "browser/main_screen.h"

#include <array>
#include <string_view>

#include "browser/text_out.h"

namespace bw {
namespace {

struct DetailLabel {
    std::string_view label;
    int column, row, width;
    bool endsLine;
};

constexpr std::array<DetailLabel, 7> detailLabels{{
    {"Title    : ", 1, 21, 32, false},
    {"Format   : ", 54, 21, 3, true},
    {"Channels : ", 54, 22, 3, true},
    {"Author   : ", 1, 22, 32, false},
    {"Comment  : ", 1, 24, 40, true},
    {"SongStyle: ", 1, 23, 32, false},
    {"Date     : ", 54, 23, 8, true},
}};

constexpr std::size_t pathWidth = 72;

} // namespace

std::string groupDigits(int32_t value) {
    std::array<char, 16> digits{};
    int n = 0;
    uint32_t v = value < 0 ? 0 : static_cast<uint32_t>(value);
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
    if (path.size() <= pathWidth) return path;
    return "..." + path.substr(path.size() - (pathWidth - 3));
}

void drawMainScreen(Program& p) {
    Console& c = p.console;
    c.setWindow(1, 1, screenColumns, screenRows);
    c.clearWindow();

    c.attr = 26;
    writeRepeated(c, ' ', screenColumns);
    c.moveCursor(26, 1);
    c.write("Blurbwright v1.1b");
    c.endLine();

    c.moveCursor(1, 2);
    c.attr = 3;
    c.write("PATH  : ");
    // The path goes straight into the cells: a byte of a directory name must not move the
    // cursor or wrap the row.
    std::string path = shownDirectory(p.os.currentDirectory());
    for (std::size_t i = 0; i < path.size(); ++i)
        c.cell(9 + static_cast<int>(i), 2) = {static_cast<uint8_t>(path[i]), 11};

    c.moveCursor(1, 4);
    c.attr = 8;
    writeRepeated(c, 205, screenColumns);
    c.moveCursor(43, 4);
    c.writeChar(203);

    c.attr = 7;
    for (int r = 5; r <= 20; ++r) {
        c.moveCursor(43, r);
        c.writeChar(186);
    }

    c.attr = 30;
    c.moveCursor(1, 25);
    writeRepeated(c, ' ', screenColumns - 1);
    c.moveCursor(1, 25);
    c.write(" Press Alt-H for help");

    c.attr = 39;
    c.moveCursor(1, 5);
    for (int r = 0; r < 15; ++r) {
        writeRepeated(c, ' ', 41);
        c.endLine();
    }

    c.attr = 7;
    c.moveCursor(1, 20);
    writeRepeated(c, 205, screenColumns);
    c.moveCursor(43, 20);
    c.writeChar(202);

    for (const auto& d : detailLabels) {
        c.moveCursor(d.column, d.row);
        c.attr = 15;
        c.write(d.label);
        c.attr = 79;
        writeRepeated(c, ' ', d.width);
        if (d.endsLine) c.endLine();
    }
    c.moveCursor(1, 4);
}

void drawTotals(Program& p) {
    Console& c = p.console;
    c.moveCursor(1, 3);
    c.attr = 3;
    c.write("Files : ");
    c.attr = 13;
    writeRight(c, groupDigits(p.state.fileCount), 6);
    c.endLine();
    c.moveCursor(17, 3);
    c.attr = 3;
    c.write("Total : ");
    c.attr = 13;
    writeRight(c, groupDigits(p.state.totalBytes), 12);
    c.attr = 3;
    c.write("  bytes");
    c.endLine();
}

} // namespace bw

#include <array>
#include <string_view>

#include "browser/main_screen.h"
#include "browser/panels.h"
#include "browser/text_out.h"
#include "modules/module_kind.h"
#include "platform/console_layer.h"
#include "platform/dos_time.h"

namespace bw {
namespace {

constexpr uint8_t markAttr = 42, emptyRowAttr = 39, highlightAttr = 31;
constexpr int rowWidth = 41, currentRow = 12;

void appendTwoDigits(std::string& s, int v) {
    s += static_cast<char>('0' + v / 10 % 10);
    s += static_cast<char>('0' + v % 10);
}

void drawFileRow(Program& p, int file) {
    Console& c = p.console;
    const FileEntry& entry = p.table[file];
    c.attr = markAttr;
    c.write(tagMarkText(p, file));
    kindColour(p, file);
    writePadded(c, entry.name.view(), 8);
    c.writeChar(' ');
    writePadded(c, entry.ext.view(), 3);
    writeRight(c, groupDigits(entry.size), 12);
    c.write("  ");
    c.write(dateText(entry));
    c.endLine();
}

} // namespace

std::string tagMarkText(const Program& p, int file) {
    TagMark tag = p.table[file].tag;
    if (tag == tagNone) return "    ";
    return std::string(1, static_cast<char>(tag)) + "   ";
}

void kindColour(Program& p, int file) {
    if (const KindInfo* kind = findKind(p.table[file].ext.view())) p.console.attr = kind->listAttr;
}

std::string dateText(const FileEntry& entry) {
    DosTime t = unpackDosTime(entry.stamp);
    std::string s;
    appendTwoDigits(s, t.month);
    s += '-';
    appendTwoDigits(s, t.day);
    s += '-';
    s += std::to_string(t.year);
    s += ' ';
    return s;
}

void recolourRow(Program& p, int row, int count, uint8_t attr) {
    for (int c = 1; c <= count; ++c) p.console.cell(c, row).attr = attr;
}

void drawFileList(Program& p) {
    Console& c = p.console;
    toggleCursor(p);
    c.setWindow(1, 1, screenColumns, screenRows);
    c.moveCursor(1, 5);
    for (int i = p.state.currentIndex - 7; i <= p.state.currentIndex + 7; ++i) {
        if (i >= 1 && i <= p.state.fileCount) {
            drawFileRow(p, i);
        } else {
            c.attr = emptyRowAttr;
            writeRepeated(c, ' ', rowWidth);
            c.endLine();
        }
    }
    c.moveCursor(42, currentRow);
    c.writeChar(17);
    recolourRow(p, currentRow, 42, highlightAttr);
    toggleCursor(p);
}

} // namespace bw

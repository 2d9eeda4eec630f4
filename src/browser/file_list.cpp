#include <string_view>

#include "archives/archive_members.h"
#include "browser/main_screen.h"
#include "browser/panels.h"
#include "browser/probe_run.h"
#include "browser/text_out.h"
#include "formats/module_kind.h"
#include "platform/console_layer.h"
#include "platform/dos_time.h"
#include "program/screen_layout.h"

namespace bw {
namespace {

// Keeps the last two digits, with a leading zero: 7 gives "07".
void appendTwoDigits(std::string& s, int v) {
    s += static_cast<char>('0' + v / 10 % 10);
    s += static_cast<char>('0' + v % 10);
}

void drawFileRow(Program& p, int file) {
    Console& c = p.console;
    const FileEntry& entry = p.table[file];
    c.attr = attr::listMark;
    c.write(tagMarkText(p, file));
    // Sets the colour for name, size and date. For an unknown kind they keep the mark's colour set
    // above.
    kindColour(p, file);
    writePadded(c, entry.name.view(), layout::nameWidth);
    c.writeChar(' ');
    writePadded(c, entry.ext.view(), layout::extWidth);
    const std::string size = groupDigits(entry.size);
    // 999,999,999 has 11 characters and fits; 1,000,000,000 has 13 and does not. Both branches
    // then fill 25 cells: 12 + 2 + 11 here, 1 + 13 + 1 + 10 in the other.
    if (size.size() <= static_cast<std::size_t>(layout::sizeWidth)) {
        writeRight(c, size, layout::sizeWidth);
        c.write("  ");
        c.write(dateText(entry));
    } else {
        // Wider than its 12 cells (1 GB and more): the number takes a blank on each side and
        // the one after the date, so that a 13-character size still leaves the row 41 cells.
        c.writeChar(' ');
        c.write(size);
        c.writeChar(' ');
        c.write(dateText(entry).substr(0, 10));
    }
    c.endLine();
}

// A folder: no mark, its short name, <DIR> where a file's size stands, and its date.
void drawFolderRow(Program& p, const FolderEntry& folder) {
    Console& c = p.console;
    c.attr = attr::folderRow;
    writeRepeated(c, ' ', layout::markWidth);
    writePadded(c, folder.name.view(), layout::nameWidth);
    c.writeChar(' ');
    writePadded(c, folder.ext.view(), layout::extWidth);
    writeRight(c, layout::folderSizeText, layout::sizeWidth);
    c.write("  ");
    FileEntry dated;
    dated.stamp = folder.stamp;
    c.write(dateText(dated));
    c.endLine();
}

} // namespace

std::string tagMarkText(const Program& p, int file) {
    TagMark tag = p.table[file].tag;
    if (tag == tagNone) return "    ";
    return std::string(1, static_cast<char>(tag)) + "   ";
}

void kindColour(Program& p, int file) {
    // A packed module is listed in the colour of the module inside.
    const FileEntry& entry = p.table[file];
    const KindInfo* kind = kindOf(entry);
    if (static_cast<std::size_t>(file) <= p.records.size() && !p.records[file - 1].member.empty())
        kind = memberKind(p.records[file - 1].member.get());
    if (kind) p.console.attr = kind->listAttr;
}

// The closing blank is part of the result, 11 characters for a four-digit year; drawFileRow cuts
// it off when the size needs the cell.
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

int firstShownRow(const Program& p) {
    return p.state.currentIndex - (layout::currentListRow - layout::fileList.top);
}

void drawFileList(Program& p) {
    using namespace layout;
    Console& c = p.console;
    // A row shows its kind's colour, which a packed module's probe gives.
    ensureShownProbed(p);
    toggleCursor(p.console);
    setWindow(c, wholeScreen);
    c.moveCursor(fileList.left, fileList.top);
    const int first = firstShownRow(p);
    for (int i = first; i < first + listRows; ++i) {
        if (i >= 1 && i <= p.state.fileCount) {
            drawFileRow(p, i);
        } else if (const FolderEntry* folder = p.folderAt(i)) {
            drawFolderRow(p, *folder);
        } else {
            c.attr = attr::emptyListRow;
            writeRepeated(c, ' ', listRowWidth);
            c.endLine();
        }
    }
    c.moveCursor(markerColumn, currentListRow);
    c.writeChar(17);
    recolourRow(p, currentListRow, highlightWidth, attr::highlight);
    toggleCursor(p.console);
}

} // namespace bw

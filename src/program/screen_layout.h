#pragma once

// The one 80 by 25 screen: where each panel and field stands, and the colour of each part.
// Columns and rows count from 1, as the console's coordinates do.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/console.h"
#include "platform/screen.h"

namespace bw {

struct Rect {
    int left, top, right, bottom;
};

// A value field: its first cell and how many cells it has.
struct FieldPlace {
    int column, row, width;
};

namespace layout {

constexpr Rect wholeScreen{1, 1, screenColumns, screenRows};

// Row 1, the title bar.
constexpr int titleBarRow = 1, programNameColumn = 26;
constexpr std::string_view programName = "Blurbwright v1.1b";

// Row 2: the label, then the directory in at most 72 cells.
constexpr int pathRow = 2, pathColumn = 9, pathWidth = 72;
constexpr std::string_view pathLabel = "PATH  : ";

// Row 3: file count and total size.
constexpr int totalsRow = 3, filesLabelColumn = 1, totalLabelColumn = 17;
constexpr int fileCountWidth = 6, totalBytesWidth = 12;

// The separators; their junctions stand in the separator column.
constexpr int upperSeparatorRow = 4, lowerSeparatorRow = 20, separatorColumn = 43;

// The file list: 15 rows of 41 cells, the current file always on row 12, its arrow in the
// marker column. The highlight bar covers the row and the marker.
constexpr Rect fileList{1, 5, 41, 19};
constexpr int listRows = fileList.bottom - fileList.top + 1;
constexpr int listRowWidth = fileList.right - fileList.left + 1;
constexpr int currentListRow = 12, markerColumn = 42, highlightWidth = 42;
// A list row: mark, name, blank, extension, size, two blanks, date.
constexpr int markWidth = 4, nameWidth = 8, extWidth = 3, sizeWidth = 12;
constexpr std::string_view folderSizeText = "<DIR>";

// The song text panel, which the help screens share. Drawing uses one row more, so that
// ending the fifteenth line does not scroll the panel.
constexpr Rect songText{44, 5, 80, 19};
constexpr Rect songTextDrawing{44, 5, 80, 20};
constexpr int lineNumberWidth = 3;
// Where a line's text starts, after its number and colon (below line 1,000).
constexpr int songLineColumn = songText.left + lineNumberWidth + 1;

// The yes/no question stands on the highlight bar.
constexpr Rect question{1, currentListRow, highlightWidth, currentListRow};

// The detail panel.
constexpr FieldPlace titleField{12, 21, 32}, formatField{65, 21, 3}, channelsField{65, 22, 3},
    authorField{12, 22, 32}, styleField{12, 23, 32}, commentField{12, 24, 40}, dateField{65, 23, 8};
// Edit fields 1 to 4 in the order the edit keys walk them.
constexpr std::array<FieldPlace, 5> editFieldPlaces{
    {{0, 0, 0}, authorField, styleField, commentField, dateField}};

// Row 25: the help hint, then the current file's real name; column 80 stays black so that
// the screen never scrolls.
constexpr int bottomBarRow = screenRows, bottomBarWidth = screenColumns - 1;
constexpr std::string_view helpHint = " Press Alt-H for help";
constexpr int realNameColumn = static_cast<int>(helpHint.size()) + 2;
constexpr int realNameWidth = bottomBarWidth - realNameColumn + 1;
// The bottom bar of a folder that lists no file.
constexpr std::string_view noFileFound = "No file(s) found.";

} // namespace layout

inline void setWindow(Console& c, const Rect& r) {
    c.setWindow(r.left, r.top, r.right, r.bottom);
}

// Attribute bytes: background in the high nibble, foreground in the low one. Colours 2 and 4
// are re-tinted backgrounds (see the tints below).
namespace attr {

constexpr uint8_t black = 0;         // cleared screen, the batch's screen
constexpr uint8_t textMode = 7;      // light grey on black, as the shell's text mode
constexpr uint8_t white = 15;        // white on black
constexpr uint8_t titleBar = 26;     // light green on blue
constexpr uint8_t pathLabel = 3;     // cyan
constexpr uint8_t pathText = 11;     // light cyan
constexpr uint8_t upperFrame = 8;    // dark grey: row 4
constexpr uint8_t frame = 7;         // light grey: the vertical line and row 20
constexpr uint8_t bottomBar = 30;    // yellow on blue
constexpr uint8_t emptyListRow = 39; // light grey on colour 2
constexpr uint8_t listMark = 42;     // light green on colour 2, also an unknown kind's row
constexpr uint8_t folderRow = 47;    // white on colour 2: a folder of the list
constexpr uint8_t highlight = 31;    // white on blue
constexpr uint8_t detailLabel = 15;  // white
constexpr uint8_t emptyField = 79;   // white on colour 4
constexpr uint8_t fieldValue = 75;   // light cyan on colour 4
constexpr uint8_t totalsLabel = 3;   // cyan
constexpr uint8_t totalsNumber = 13; // light magenta
constexpr uint8_t lineNumber = 8;    // dark grey
constexpr uint8_t songLine = 11;     // light cyan
constexpr uint8_t question = 94;     // yellow on magenta
constexpr uint8_t helpKey = 15;      // white: help lines that stand out
constexpr uint8_t helpLine = 7;      // light grey

} // namespace attr

// The whole screen as the window, cleared in one colour (the cleared screen's black unless
// told otherwise).
inline void clearWholeScreen(Console& c, uint8_t colour = attr::black) {
    setWindow(c, layout::wholeScreen);
    c.attr = colour;
    c.clearWindow();
}

// The browser's re-tints of colours 2 and 4: the list's background, and the value fields'
// background, lighter in edit mode.
constexpr uint8_t listBackground = 2, fieldBackground = 4;
constexpr Rgb listTint{10, 10, 12}, fieldTint{12, 12, 20}, editFieldTint{24, 24, 40};

} // namespace bw

#pragma once

#include <string>

#include "program/program.h"

namespace bw {

// Each redraws its panel whole from the program's data; the places are in browser/layout.h.
void drawFileList(Program& p);
// The row on the list's top line: the current one always stands on the same line.
int firstShownRow(const Program& p);
void drawSongText(Program& p);
// Also loads the four edit fields (text, place, width) from the current record and makes
// field 1 current, so edit mode must store its edits before the next call.
void drawDetails(Program& p);

// Four cells: the mark's glyph (1, 2 or 3) and three blanks, or four blanks.
std::string tagMarkText(const Program& p, int file);
// Sets the current attribute for the file's kind; an unknown kind leaves it as it is.
void kindColour(Program& p, int file);
// "MM-DD-YYYY " from the entry's stamp.
std::string dateText(const FileEntry& entry);
// Changes the colour of cells 1 to count of a row, characters untouched.
void recolourRow(Program& p, int row, int count, uint8_t attr);
void drawProbedFields(Program& p, const SongRecord& record);
// The current file's real name on the bottom bar, right of the help hint: each character
// with a glyph as that glyph, any other as '?', a name too long as "..." and its end; the
// program's notice in its place while one is set.
void drawRealName(Program& p);
// What the bottom bar right of the help hint says now, cut at the bar's end.
std::string bottomBarText(Program& p);

} // namespace bw

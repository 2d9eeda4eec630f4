#pragma once

#include <string>

#include "model/program.h"

namespace bw {

void drawFileList(Program& p);
void drawSongText(Program& p);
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

} // namespace bw

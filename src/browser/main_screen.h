#pragma once

#include <string>

#include "program/program.h"

namespace bw {

void drawMainScreen(Program& p);
void drawTotals(Program& p);
std::string groupDigits(int64_t value); // a negative value shows as 0

// The current directory as row 2 shows it, in code page 437 glyphs ('?' for a character
// without one); a path longer than 72 characters keeps its last 69 behind "...", so the row
// never wraps.
std::string shownDirectory(const std::string& path);

} // namespace bw

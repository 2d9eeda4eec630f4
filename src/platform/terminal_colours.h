#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/screen.h"

namespace bw {

// The ANSI colour number (0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white)
// of each of the eight VGA text colours, and the VGA one of each ANSI one: the order swaps blue
// and red, cyan and brown, so the table is its own inverse.
constexpr std::array<int, 8> ansiOfVga{0, 4, 2, 6, 1, 5, 3, 7};

// A line of text in VGA colour `vga` (0 to 15) for a plain ANSI terminal: the shell's screen,
// once the terminal was given back.
std::string colouredLine(std::string_view text, int vga);

// Whether lines printed on the shell's screen (the exit lines, the batch's lines among the
// archivers' output) are coloured: only on a terminal, and not when the user set NO_COLOR to
// anything. The full screen keeps its colours, which are the program's design.
bool shellColours(std::FILE* out);

// A DAC intensity (0 to 63) on the terminal library's colour scale (0 to 1000).
inline short dacToPermille(uint8_t v) {
    return static_cast<short>((v > 63 ? 63 : v) * 1000 / 63);
}

// The fixed entry of the xterm 256-colour palette (the cube and the grey ramp, 16 to 255) that
// comes nearest to a DAC colour; the first 16 follow the user's theme and are never chosen.
int nearestFixedColour(Rgb rgb);

// The nearest of the basic terminal colours (curses numbering: 0 black, 1 red, 2 green,
// 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white, 8 to 15 their bright forms) for a terminal of
// `colours` colours (8 or 16).
int nearestBasicColour(Rgb rgb, int colours);

} // namespace bw

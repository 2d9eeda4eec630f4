#pragma once

#include <cstdint>

#include "platform/screen.h"

namespace bw {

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

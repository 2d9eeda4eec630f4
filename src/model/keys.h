#pragma once

#include <cstdint>

namespace bw {

// One key stroke: a character code, or an extended key's scan code plus 128 (132 stays 132).
using KeyCode = uint8_t;

namespace key {
constexpr KeyCode ctrlA = 1, ctrlD = 4, ctrlF = 6, ctrlG = 7, backspace = 8, tab = 9, enter = 13,
                  ctrlS = 19, ctrlY = 25, esc = 27, space = 32;
constexpr KeyCode ctrlPgUp = 132, altH = 163, f1 = 187, f2 = 188, f3 = 189, f4 = 190, f5 = 191,
                  f6 = 192, f7 = 193, f8 = 194, f9 = 195, f10 = 196, home = 199, up = 200,
                  pgUp = 201, left = 203, right = 205, end = 207, down = 208, pgDn = 209, ins = 210,
                  del = 211, ctrlPgDn = 246;
constexpr KeyCode altP = 153;
} // namespace key

} // namespace bw

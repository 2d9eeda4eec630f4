#pragma once

#include <array>
#include <cstdint>

namespace bw {

constexpr int screenColumns = 80;
constexpr int screenRows = 25;

struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0;
    bool operator==(const Cell&) const = default;
};

// One VGA DAC register: three intensities of 0 to 63.
struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// The standard 16 text colours as the DAC holds them at start.
constexpr std::array<Rgb, 16> standardPalette{{{0, 0, 0},
                                               {0, 0, 42},
                                               {0, 42, 0},
                                               {0, 42, 42},
                                               {42, 0, 0},
                                               {42, 0, 42},
                                               {42, 21, 0},
                                               {42, 42, 42},
                                               {21, 21, 21},
                                               {21, 21, 63},
                                               {21, 63, 21},
                                               {21, 63, 63},
                                               {63, 21, 21},
                                               {63, 21, 63},
                                               {63, 63, 21},
                                               {63, 63, 63}}};

// What the terminal shows: the cells, the palette and the cursor. Plain data.
struct Screen {
    std::array<std::array<Cell, screenColumns>, screenRows> cells{};
    std::array<Rgb, 16> palette = standardPalette;
    int cursorColumn = 1; // 1-based screen coordinates
    int cursorRow = 1;
    bool cursorVisible = true;

    Cell& at(int column, int row) { return cells[row - 1][column - 1]; }
    const Cell& at(int column, int row) const { return cells[row - 1][column - 1]; }
};

} // namespace bw

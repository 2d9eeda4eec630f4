/*
 * Finds palette numbers for DAC colours by trying every candidate entry: the wanted colour is
 * scaled to 8 bits a channel and the smallest squared distance wins, the lower number on a tie.
 * The rest wraps a line in colour escapes and decides whether a stream gets them.
 */
#include "platform/terminal_colours.h"

#include <array>
#include <cstdlib>
#include <unistd.h>

namespace bw {

namespace {

struct Rgb8 {
    int r, g, b;
};

Rgb8 toRgb8(Rgb c) {
    // Adding 31 rounds to the nearest: 32 gives 8191 / 63 = 130, where plain division gives 129.
    return {(c.r * 255 + 31) / 63, (c.g * 255 + 31) / 63, (c.b * 255 + 31) / 63};
}

int distance(Rgb8 a, Rgb8 b) {
    int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

Rgb8 fixedColour(int index) {
    static constexpr int levels[6] = {0, 95, 135, 175, 215, 255};
    if (index >= 232) {
        int v = 8 + 10 * (index - 232);
        return {v, v, v};
    }
    int i = index - 16;
    // Entry 110 has i = 94, so levels 2, 3 and 4: 135, 175, 215.
    return {levels[i / 36], levels[i / 6 % 6], levels[i % 6]};
}

} // namespace

int nearestFixedColour(Rgb rgb) {
    Rgb8 want = toRgb8(rgb);
    int best = 16, bestDistance = distance(want, fixedColour(16));
    for (int i = 17; i < 256; ++i) {
        int d = distance(want, fixedColour(i));
        if (d < bestDistance) best = i, bestDistance = d;
    }
    return best;
}

std::string colouredLine(std::string_view text, int vga) {
    // VGA 12 gives 90 + ansiOfVga[4] = 91, bright red.
    const int code = (vga >= 8 ? 90 : 30) + ansiOfVga[static_cast<size_t>(vga & 7)];
    std::string line = "\033[" + std::to_string(code) + "m";
    line += text;
    line += "\033[0m";
    return line;
}

int nearestBasicColour(Rgb rgb, int colours) {
    // The basic terminal colours are meant to look like the VGA ones of the same meaning.
    auto vgaOf = [](int basic) { return (basic & 8) | ansiOfVga[static_cast<size_t>(basic & 7)]; };
    Rgb8 want = toRgb8(rgb);
    int count = colours >= 16 ? 16 : 8;
    int best = 0, bestDistance = distance(want, toRgb8(standardPalette[vgaOf(0)]));
    for (int i = 1; i < count; ++i) {
        int d = distance(want, toRgb8(standardPalette[vgaOf(i)]));
        if (d < bestDistance) best = i, bestDistance = d;
    }
    return best;
}

bool shellColours(std::FILE* out) {
    const char* noColour = std::getenv("NO_COLOR");
    // An empty NO_COLOR counts as not set.
    return isatty(fileno(out)) && !(noColour && *noColour);
}

} // namespace bw

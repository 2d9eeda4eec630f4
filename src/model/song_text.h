#pragma once

#include <array>

#include "model/bounded_string.h"

namespace bw {

constexpr int songTextLines = 256;
constexpr char endMark = 8;

// Lines 1 to 256 of the current module's sample or instrument names.
struct SongTextBuffer {
    std::array<BoundedString<32>, songTextLines + 1> lines;
    BoundedString<32>& operator[](int i) { return lines[i]; }
    const BoundedString<32>& operator[](int i) const { return lines[i]; }
    bool endsAt(int i) const { return lines[i].at(0) == static_cast<unsigned char>(endMark); }
};

} // namespace bw

#pragma once

#include <algorithm>
#include <array>

#include "model/bounded_string.h"

namespace bw {

constexpr int songTextLines = 256;
constexpr char endMark = 8;

// Lines 1 to 256 of the current module's sample or instrument names.
struct SongTextBuffer {
    std::array<BoundedString<32>, songTextLines + 1> lines;
    // The last line that may have been written since the buffer was blanked, so that blanking
    // it again costs only what the last module wrote.
    int written = songTextLines;
    BoundedString<32>& operator[](int i) {
        written = std::max(written, i);
        return lines[i];
    }
    const BoundedString<32>& operator[](int i) const { return lines[i]; }
    bool endsAt(int i) const { return lines[i].at(0) == static_cast<unsigned char>(endMark); }
};

} // namespace bw

/*
 * Holds three archiver strings and a counted list of patterns in fixed-size storage that cuts
 * longer values silently.
 */
#pragma once

#include <array>
#include <cstdint>

#include "model/bounded_string.h"

namespace bw {

constexpr int maxPatterns = 20;

struct Settings {
    BoundedString<40> archiverProgram;
    BoundedString<40> archiverOptions;
    BoundedString<40> archiverTail;
    std::array<BoundedString<5>, maxPatterns + 1> patterns; // 1 to patternCount
    uint8_t patternCount = 0;
};

} // namespace bw

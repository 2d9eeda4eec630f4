#pragma once

#include <ostream>

#include "platform/stroke.h"

namespace bw {

// Strokes in failure messages as their kind and bytes.
inline void PrintTo(const Stroke& s, std::ostream* os) {
    static const char* const kinds[] = {"key", "paste", "mouse", "noGlyph"};
    *os << kinds[static_cast<int>(s.kind)] << " {";
    for (uint8_t b : s.bytes) *os << ' ' << int{b};
    *os << " }";
    if (s.kind == Stroke::Kind::mouse)
        *os << " action " << static_cast<int>(s.mouse.action) << " at " << s.mouse.column << ','
            << s.mouse.row;
}

} // namespace bw

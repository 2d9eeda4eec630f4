#pragma once

#include <string>
#include <string_view>

#include "platform/console.h"

namespace bw {

inline void writeRepeated(Console& c, uint8_t ch, int count) {
    for (int i = 0; i < count; ++i) c.writeChar(ch);
}

// Left-aligned, blanks after it up to `width`.
inline void writePadded(Console& c, std::string_view text, int width) {
    c.write(text);
    writeRepeated(c, ' ', width - static_cast<int>(text.size()));
}

// Right-aligned in `width` columns; a longer text is written whole and pushes the rest right.
inline void writeRight(Console& c, std::string_view text, int width) {
    writeRepeated(c, ' ', width - static_cast<int>(text.size()));
    c.write(text);
}

// A text longer than `width` cells keeps its end behind "...".
inline std::string keepEnd(std::string text, std::size_t width) {
    if (text.size() <= width) return text;
    return "..." + text.substr(text.size() - (width - 3));
}

} // namespace bw

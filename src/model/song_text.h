#pragma once

#include <algorithm>
#include <span>
#include <vector>

#include "model/bounded_string.h"

namespace bw {

constexpr int songTextLines = 4096;

// Lines 1 to 4,096 of the current module's sample or instrument names, and where they end.
// Only the lines a module wrote are held, so a buffer of a few names costs a few lines.
struct SongTextBuffer {
    using Line = BoundedString<32>;
    // Every line 32 blanks long until a reader writes it.
    static const Line& blankLine() {
        static const Line blank(std::string(Line::maxLength, ' '));
        return blank;
    }

    // Line 0 is never shown.
    std::vector<Line> lines = std::vector<Line>(1, blankLine());
    // The last line that may have been written since the buffer was blanked, so that blanking
    // it again costs only what the last module wrote.
    int written = 0;
    // The line of the end mark: the text is the lines before it. Past the last line when no
    // reader ended it (a file of no known kind shows blank lines as far as the panel scrolls).
    int end = songTextLines + 1;

    Line& operator[](int i) {
        written = std::max(written, i);
        if (static_cast<std::size_t>(i) >= lines.size())
            lines.resize(static_cast<std::size_t>(i) + 1, blankLine());
        return lines[static_cast<std::size_t>(i)];
    }
    const Line& operator[](int i) const {
        return static_cast<std::size_t>(i) < lines.size() ? lines[static_cast<std::size_t>(i)]
                                                          : blankLine();
    }
    bool endsAt(int i) const { return i >= end; }
    // The end mark on line `line` (1 to 4,097, the last meaning none): the text is the lines
    // before it, blank where no reader wrote them.
    void endAt(int line) {
        end = std::clamp(line, 1, songTextLines + 1);
        const auto held = static_cast<std::size_t>(std::min(end, songTextLines));
        if (lines.size() < held) lines.resize(held, blankLine());
    }
    // The lines before the end mark; none where no reader ended the text.
    std::span<const Line> text() const {
        if (end > songTextLines) return {};
        return std::span(lines).subspan(1, static_cast<std::size_t>(end) - 1);
    }
};

} // namespace bw

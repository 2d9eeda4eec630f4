#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "program/program.h"

namespace bw {

struct HelpLine {
    uint8_t attr;
    std::string_view text;
};

// A help text over the song text panel; the panel's next redraw paints over it.
void drawHelp(Program& p, std::span<const HelpLine> lines);

} // namespace bw

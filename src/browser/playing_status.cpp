#include "browser/playing_status.h"

#include <string>

namespace bw {

void drawPlayingStatus(Program& p) {
    using namespace playingStatus;
    const std::string& text = p.playing.status;
    // "Playing" and "No sound:" in the label colour, what follows in the value colour.
    std::size_t valueFrom = text.find(' ');
    if (text.rfind("No sound:", 0) == 0) valueFrom = text.find(' ', valueFrom + 1);
    if (valueFrom == std::string::npos) valueFrom = text.size();
    for (int column = firstColumn; column <= lastColumn; ++column) {
        std::size_t i = static_cast<std::size_t>(column - firstColumn);
        // Past the text, the black of the cleared screen.
        p.console.cell(column, row) = i < text.size() ? Cell{static_cast<uint8_t>(text[i]),
                                                             i < valueFrom ? labelAttr : valueAttr}
                                                      : Cell{' ', 0};
    }
}

} // namespace bw

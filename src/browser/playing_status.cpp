#include "browser/playing_status.h"

#include <string>

#include "platform/console_layer.h"
#include "player/playing_control.h"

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

KeyCode readKeyWhilePlaying(Program& p) {
    for (;;) {
        followCursor(p);
        bool changing = refreshPlayingStatus(p);
        drawPlayingStatus(p);
        if (changing && !p.console.keyWithin(playingStatus::lookMs)) continue;
        KeyCode k = readKeyCode(p);
        // Taken here, so that it means the same in both modes and never reaches a field.
        if (k != key::altP) return k;
        togglePlaying(p);
    }
}

} // namespace bw

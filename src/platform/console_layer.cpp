#include "platform/console_layer.h"

namespace bw {

void beep(Program& p) {
    p.console.tone();
}

KeyCode readKeyCode(Program& p) {
    uint8_t c = p.console.readKey();
    if (c == 0 && p.console.keyWaiting()) {
        c = p.console.readKey();
        if (c < 128) c = static_cast<uint8_t>(c + 128);
    }
    return c;
}

void toggleCursor(Program& p) {
    p.console.flipCursor();
}

void setPaletteColour(Program& p, uint8_t reg, uint8_t red, uint8_t green, uint8_t blue) {
    p.console.setPalette(reg, {red, green, blue});
}

void waitForStroke(Program& p) {
    p.console.readStroke();
}

} // namespace bw

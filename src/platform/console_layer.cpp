#include "platform/console_layer.h"

namespace bw {

void beep(Console& c) {
    c.tone();
}

KeyCode readKeyCode(Console& c) {
    const Stroke& s = c.readInput();
    switch (s.kind) {
    case Stroke::Kind::paste:
        return key::paste;
    case Stroke::Kind::mouse:
        return key::mouse;
    case Stroke::Kind::noGlyph:
        return key::noGlyph;
    case Stroke::Kind::key:
        break;
    }
    if (s.bytes.empty()) return 0;
    // 0 and a scan code is an extended key; a byte from 128 up is a typed letter.
    if (s.bytes[0] == 0) return s.bytes.size() > 1 ? extendedKey(s.bytes[1]) : 0;
    return typedKey(s.bytes[0]);
}

void toggleCursor(Console& c) {
    c.flipCursor();
}

void setPaletteColour(Console& c, uint8_t reg, uint8_t red, uint8_t green, uint8_t blue) {
    c.setPalette(reg, {red, green, blue});
}

void waitForStroke(Console& c) {
    c.readStroke();
}

} // namespace bw

#pragma once

#include "model/keys.h"
#include "platform/console.h"

namespace bw {

void beep(Console& c);
// One whole stroke as a KeyCode; for a paste or a mouse report the console's last input holds
// the text or the place.
KeyCode readKeyCode(Console& c);
void toggleCursor(Console& c);
void setPaletteColour(Console& c, uint8_t reg, uint8_t red, uint8_t green, uint8_t blue);

// Waits for one whole key stroke and drops it (both bytes of an extended key).
void waitForStroke(Console& c);

} // namespace bw

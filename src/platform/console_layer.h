#pragma once

#include "model/program.h"

namespace bw {

void beep(Program& p);
// One whole stroke as a KeyCode; for a paste or a mouse report the console's last input holds
// the text or the place.
KeyCode readKeyCode(Program& p);
void toggleCursor(Program& p);
void setPaletteColour(Program& p, uint8_t reg, uint8_t red, uint8_t green, uint8_t blue);

// Waits for one whole key stroke and drops it (both bytes of an extended key).
void waitForStroke(Program& p);

} // namespace bw

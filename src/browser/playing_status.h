#pragma once

#include "model/program.h"

namespace bw {

// Row 3, right of the totals: where the player's state is shown, and in which colours.
namespace playingStatus {
constexpr int row = 3, firstColumn = 46, lastColumn = 80;
constexpr uint8_t labelAttr = 3, valueAttr = 13;
// How often a wait for a key looks at the player while it plays.
constexpr int lookMs = 250;
} // namespace playingStatus

// Writes the status into its cells only, leaving cursor, window and attribute as they are.
void drawPlayingStatus(Program& p);

// Reads a key as readKeyCode does, but takes Alt-P itself (play or stop); while a module
// plays, the player follows the cursor and the status is redrawn as its clock moves.
KeyCode readKeyWhilePlaying(Program& p);

} // namespace bw

#pragma once

#include "browser/layout.h"
#include "model/program.h"

namespace bw {

// Row 3, right of the totals: where the player's state is shown, and in which colours.
namespace playingStatus {
constexpr int row = layout::totalsRow, firstColumn = 46, lastColumn = screenColumns;
constexpr uint8_t labelAttr = attr::totalsLabel, valueAttr = attr::totalsNumber;
// How often a wait for a key looks at the player while it plays.
constexpr int lookMs = 250;
} // namespace playingStatus

// Writes the status into its cells only, leaving cursor, window and attribute as they are.
void drawPlayingStatus(Program& p);

// Reads a key as readKeyCode does, but takes Alt-P itself (play or stop); while a module
// plays, the player follows the cursor and the status is redrawn as its clock moves.
KeyCode readKeyWhilePlaying(Program& p);

} // namespace bw

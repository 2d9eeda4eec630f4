#pragma once

#include "program/program.h"
#include "program/screen_layout.h"

namespace bw {

// Row 3, right of the totals: where the player's state is shown, and in which colours.
namespace playingStatus {
constexpr int row = layout::totalsRow, firstColumn = 46, lastColumn = screenColumns;
constexpr uint8_t labelAttr = attr::totalsLabel, valueAttr = attr::totalsNumber;
} // namespace playingStatus

// Writes the status into its cells only, leaving cursor, window and attribute as they are.
void drawPlayingStatus(Program& p);

} // namespace bw

#pragma once

#include "program/program.h"

namespace bw {

// The edit field (1 to 4) whose cells hold (column, row); 0 for none.
int editFieldAt(const Program& p, int column, int row);

// The mouse over the list and the song text, as both modes share it: a click on another list
// row makes that file current; the wheel moves through the list, or over the song text scrolls
// it. `go` makes a row current the mode's way; `first` is the first row it may go to (a
// folder's in browse mode, the first file's in edit mode).
void handleListMouse(Program& p, void (*go)(Program&, int), int first);

} // namespace bw

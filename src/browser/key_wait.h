#pragma once

#include "program/program.h"

namespace bw {

// Reads a key as readKeyCode does, but takes Alt-P itself (play or stop); while a module
// plays, the player follows the cursor and the status is redrawn as its clock moves.
KeyCode readKeyWhilePlaying(Program& p);

} // namespace bw

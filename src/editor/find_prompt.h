#pragma once

#include "program/program.h"

namespace bw {

// Alt-F: "Find:" on the bottom bar, the text typed with the line editor's keys (the last
// find's text to begin with: typing replaces it, Enter takes it again); Enter finds the next
// file that holds it, Esc leaves it unasked.
void runFindPrompt(Program& p);

} // namespace bw

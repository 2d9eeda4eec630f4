#pragma once

#include <string>

#include "program/program.h"

namespace bw {

// Alt-P: plays the current module from its start, or stops when playing is on.
void togglePlaying(Program& p);
// While playing is on, a file that became current plays from its start.
void followCursor(Program& p);
// Playing off; returns once nothing plays and the module is let go.
void stopPlaying(Program& p);
// Brings the status text up to date; true while it changes on its own (loading or playing).
bool refreshPlayingStatus(Program& p);

// "1:23": minutes and seconds.
std::string clockText(double seconds);

} // namespace bw

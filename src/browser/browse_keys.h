#pragma once

#include "program/program.h"

namespace bw {

void handleBrowseKey(Program& p);
bool confirmQuit(Program& p);
bool confirmExecute(Program& p);
void drawBrowseHelp(Program& p);

} // namespace bw

#pragma once

#include "model/program.h"

namespace bw {

void handleBrowseKey(Program& p);
bool confirmQuit(Program& p);
bool confirmExecute(Program& p);
void showBrowseHelp(Program& p);

} // namespace bw

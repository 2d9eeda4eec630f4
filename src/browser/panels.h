#pragma once

#include "driver/program.h"

namespace bw {

void drawFileList(Program& p);
void drawSongText(Program& p);
void drawDetails(Program& p);

} // namespace bw

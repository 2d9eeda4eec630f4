#pragma once

#include "driver/program.h"

namespace bw {

void drawMainScreen(Program& p);
void drawTotals(Program& p);
std::string groupDigits(int32_t value);

} // namespace bw

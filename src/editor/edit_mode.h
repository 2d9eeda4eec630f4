#pragma once

#include "program/program.h"

namespace bw {

void runEditMode(Program& p);
void storeEditFields(Program& p);
void drawEditHelp(Program& p);

} // namespace bw

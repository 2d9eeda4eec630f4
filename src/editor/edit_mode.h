#pragma once

#include "driver/program.h"

namespace bw {

void runEditMode(Program& p);
void storeEditFields(Program& p);
void showEditHelp(Program& p);

} // namespace bw

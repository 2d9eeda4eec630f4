#pragma once

#include "driver/program.h"

namespace bw {

// Carries out every mark in table order; ends the program when every file was deleted.
void executeBatch(Program& p);

} // namespace bw

#pragma once

#include "model/program.h"

namespace bw {

// Carries out every mark in table order; ends the program when every file was deleted.
void executeBatch(Program& p);

} // namespace bw

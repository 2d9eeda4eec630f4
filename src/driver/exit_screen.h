/*
 * Declares the closing screen, which ends the program instead of returning.
 */
#pragma once

#include "model/program.h"

namespace bw {

[[noreturn]] void showExitScreen(Program& p);

} // namespace bw

/*
 * Declares the farewell screen, a call that does not return.
 */
#pragma once

#include "program/program.h"

namespace bw {

[[noreturn]] void showExitScreen(Program& p);

} // namespace bw

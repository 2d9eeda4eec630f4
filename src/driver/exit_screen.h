#pragma once

#include "driver/program.h"

namespace bw {

[[noreturn]] void showExitScreen(Program& p);

} // namespace bw

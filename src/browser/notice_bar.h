#pragma once

#include "model/program.h"

namespace bw {

// The program's notice on the bottom bar, right of the help hint; blanks there when none.
void drawNotice(Program& p);

} // namespace bw

#pragma once

#include <string>
#include <vector>

#include "platform/os.h"

namespace bw {

// Where BLURBWRT.CFG is looked for, in order: beside the program, then
// $XDG_CONFIG_HOME/blurbwright (by default ~/.config/blurbwright).
std::vector<std::string> settingsPlaces(Os& os);

} // namespace bw

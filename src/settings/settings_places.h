#pragma once

#include <string>
#include <vector>

#include "platform/os.h"

namespace bw {

// Where BLURBWRT.CFG is looked for, in order: beside the program (a build tree, the demo),
// $XDG_CONFIG_HOME/blurbwright (by default ~/.config/blurbwright), each directory of
// $XDG_CONFIG_DIRS (by default /etc/xdg) + /blurbwright, and last the installed default in
// share/blurbwright beside the program's bin directory.
std::vector<std::string> settingsPlaces(Os& os);

// The user's own settings directory, $XDG_CONFIG_HOME/blurbwright/ or ~/.config/blurbwright/;
// empty without a home.
std::string ownSettingsDirectory(Os& os);

} // namespace bw

#pragma once

#include <string>

#include "platform/os.h"

namespace bw {

// The text of --help: synopsis, options, where the settings file is looked for.
std::string helpText(Os& os);

// "Blurbwright 1.1b" and a line of the libraries it was built with.
std::string versionText();

} // namespace bw

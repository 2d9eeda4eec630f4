#pragma once

#include <map>
#include <string>

#include "platform/stroke.h"

namespace bw {

// Byte sequences a terminal sends for keys, each with the PC stroke it stands for.
using KeySequences = std::map<std::string, Stroke>;

// The VT220 and xterm forms of every key the program knows; known under every TERM.
KeySequences standardSequences();

} // namespace bw

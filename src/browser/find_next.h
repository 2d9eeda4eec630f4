#pragma once

#include <string_view>

#include "program/program.h"

namespace bw {

// What the bottom bar shows before the find's text, while it is typed and while it runs.
inline constexpr std::string_view findLabel = "Find: ";

// Finds the next file whose real name, title, typed fields or song text holds the find's text
// (p.state.findText), from the row under the cursor on, in the walk a tree listing of the
// start directory takes (of the current directory when that is not below the start), and
// puts the cursor on it, entering its directory. A text found nowhere says "Not found: TEXT"
// on the bottom bar and leaves the cursor where it was; a key pressed meanwhile stops the
// find, and the key then acts as ever.
void findNextFile(Program& p);

} // namespace bw

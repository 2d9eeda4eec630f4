#pragma once

#include <string>
#include <string_view>

#include "model/settings.h"

namespace bw {

// Reads the four items of BLURBWRT.CFG from its text. False when the file is malformed: no
// archiver program or pattern line, a program, options or tail longer than 40 characters, or
// a pattern piece that is empty, longer than five characters, or beyond the twentieth; `reason`
// then says which line and why ("line 7: pattern 3 is empty"). `out` is changed only on success.
bool parseSettings(std::string_view text, Settings& out, std::string* reason = nullptr);

} // namespace bw

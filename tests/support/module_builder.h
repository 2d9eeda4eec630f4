#pragma once

#include <string>
#include <string_view>

#include "../../tools/module_bytes.h"

namespace bw::test {

// Test modules come from the same builder as the demo and the benchmarks.
using Bytes = tools::ModuleBytes;

// A name that fills `width` bytes and ends in '|', so a name cut short shows at once:
// marked("kick", 8) is "kick---|".
inline std::string marked(std::string_view text, std::size_t width) {
    std::string s(text.substr(0, width - 1));
    s.resize(width - 1, '-');
    return s + '|';
}

} // namespace bw::test

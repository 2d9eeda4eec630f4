#pragma once

#include <string>
#include <string_view>

namespace bw {

struct ShortName {
    std::string name; // at most 8 characters
    std::string ext;  // at most 3
};

// The name DOS would show for a file: upper case, unprintable bytes and inner points as '_',
// a long base cut to seven characters and '~'.
ShortName shortName(std::string_view realName);

// DOS-style wildcard match without regard to case: '*' any run, '?' one character, "*.*" all,
// "*." only names without a point.
bool matchesPattern(std::string_view pattern, std::string_view fileName);

} // namespace bw

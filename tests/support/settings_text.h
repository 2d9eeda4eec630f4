#pragma once

#include <string>
#include <string_view>

namespace bw::test {

// The patterns of the nine kinds Blurbwright reads itself.
constexpr std::string_view nineKinds = "*.MOD,*.S3M,*.STM,*.669,*.MTM,*.XM,*.ULT,*.FAR,*.IT";

// A settings file of the default's layout (a comment above each value, its separator line
// after it) with this archiver, options and patterns and no tail; with "\r\n" line ends, as
// a DOS editor writes it.
inline std::string settingsText(std::string_view archiver = "zip", std::string_view options = "-q",
                                std::string_view patterns = nineKinds,
                                std::string_view lineEnd = "\n") {
    const std::string_view lines[] = {"; archiver", archiver, "", "; options", options, "",
                                      "; patterns", patterns, "", "; tail",    ""};
    std::string text;
    for (std::string_view line : lines) {
        text += line;
        text += lineEnd;
    }
    return text;
}

} // namespace bw::test

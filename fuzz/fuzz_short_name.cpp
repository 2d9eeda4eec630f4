// Any file name: its short name is at most 8 and 3 printable characters with no point, and
// matching it against any pattern ends. The input is "pattern\0name".
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/dos_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t cut = input.find('\0');
    std::string_view pattern = cut == std::string_view::npos ? "*.*" : input.substr(0, cut);
    std::string_view name = cut == std::string_view::npos ? input : input.substr(cut + 1);
    bw::ShortName s = bw::shortName(name);
    if (s.name.size() > 8 || s.ext.size() > 3) std::abort();
    for (std::string_view part : {std::string_view(s.name), std::string_view(s.ext)})
        for (unsigned char c : part)
            if (c <= 32 || c >= 127 || c == '.' || (c >= 'a' && c <= 'z')) std::abort();
    bool matches = bw::matchesPattern(pattern, name);
    // "*" takes every name; a plain name without a point takes itself whatever its case.
    if (!bw::matchesPattern("*", name)) std::abort();
    if (name.find_first_of("*?.") == std::string_view::npos && !bw::matchesPattern(name, name))
        std::abort();
    (void)matches;
    return 0;
}

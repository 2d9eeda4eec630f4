// Any file names: each short name is at most 8 and 3 characters with no point, blank, control
// or small letter, distinct real names never share one, and matching any name against any
// pattern ends. The input is "pattern\0name\0name...".
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/dos_names.h"

namespace {

bool allowed(unsigned char c) {
    const std::string_view smallWithCapital = "\x87\x81\x82\x84\x86\x91\x94\xA4";
    return c > 32 && c != 127 && c != 255 && c != '.' && !(c >= 'a' && c <= 'z') &&
           smallWithCapital.find(static_cast<char>(c)) == std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t cut = input.find('\0');
    std::string_view pattern = cut == std::string_view::npos ? "*.*" : input.substr(0, cut);
    std::string_view rest = cut == std::string_view::npos ? input : input.substr(cut + 1);
    std::vector<std::string_view> names;
    for (;;) {
        std::size_t end = rest.find('\0');
        names.push_back(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }

    const std::vector<bw::ShortName> shown = bw::uniqueShortNames(names);
    if (shown.size() != names.size()) std::abort();
    std::set<std::string_view> real;
    std::set<std::string> distinct;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bw::ShortName& s = shown[i];
        if (s.name.size() > 8 || s.ext.size() > 3) std::abort();
        for (std::string_view part : {std::string_view(s.name), std::string_view(s.ext)})
            for (unsigned char c : part)
                if (!allowed(c)) std::abort();
        if (real.insert(names[i]).second) distinct.insert(s.name + "." + s.ext);
    }
    if (distinct.size() != real.size()) std::abort();

    for (std::string_view name : names) {
        (void)bw::matchesPattern(pattern, name);
        // "*" takes every name; a plain name without a point takes itself whatever its case.
        if (!bw::matchesPattern("*", name)) std::abort();
        if (name.find_first_of("*?.") == std::string_view::npos && !bw::matchesPattern(name, name))
            std::abort();
    }
    return 0;
}

#include "platform/dos_names.h"

namespace bw {

namespace {

char shortChar(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    if (c <= 32 || c >= 127 || c == '.') return '_';
    return static_cast<char>(c);
}

char fold(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool equalFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

bool hasWildcard(std::string_view p) {
    for (char c : p)
        if (c == '*' || c == '?') return true;
    return false;
}

bool globMatch(std::string_view p, std::string_view s) {
    // The common "*.EXT" needs no backtracking: the name ends in the rest of the pattern.
    if (!p.empty() && p.front() == '*' && !hasWildcard(p.substr(1)))
        return s.size() >= p.size() - 1 &&
               equalFolded(p.substr(1), s.substr(s.size() - (p.size() - 1)));
    std::size_t pi = 0, si = 0, starP = std::string_view::npos, starS = 0;
    while (si < s.size()) {
        if (pi < p.size() && p[pi] == '*') {
            starP = pi++;
            starS = si;
        } else if (pi < p.size() && (p[pi] == '?' || fold(p[pi]) == fold(s[si]))) {
            ++pi, ++si;
        } else if (starP != std::string_view::npos) {
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

} // namespace

ShortName shortName(std::string_view realName) {
    std::size_t dot = realName.rfind('.');
    std::string_view base = realName, ext;
    if (dot != std::string_view::npos) {
        base = realName.substr(0, dot);
        ext = realName.substr(dot + 1);
    }
    ShortName out;
    for (unsigned char c : base) out.name += shortChar(c);
    for (unsigned char c : ext) out.ext += shortChar(c);
    if (out.name.size() > 8) out.name = out.name.substr(0, 7) + "~";
    if (out.ext.size() > 3) out.ext.resize(3);
    return out;
}

bool matchesPattern(std::string_view pattern, std::string_view fileName) {
    // As in DOS, a name without a point has an empty extension: "*.*" and "name.*" take it,
    // and "*." takes only such names.
    std::size_t cut = pattern.ends_with(".*") ? 2 : pattern.ends_with('.') ? 1 : 0;
    if (cut > 0 && fileName.find('.') == std::string_view::npos)
        return globMatch(pattern.substr(0, pattern.size() - cut), fileName);
    return globMatch(pattern, fileName);
}

} // namespace bw

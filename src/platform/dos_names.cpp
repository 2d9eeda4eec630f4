#include "platform/dos_names.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/cp437.h"

namespace bw {

namespace {

// The small letters of code page 437 that have a capital there: ç ü é ä å æ ö ñ.
constexpr std::array<std::pair<unsigned char, unsigned char>, 8> capitals{{{0x87, 0x80},
                                                                           {0x81, 0x9A},
                                                                           {0x82, 0x90},
                                                                           {0x84, 0x8E},
                                                                           {0x86, 0x8F},
                                                                           {0x91, 0x92},
                                                                           {0x94, 0x99},
                                                                           {0xA4, 0xA5}}};

// A code page 437 byte of a name as DOS keeps it: capitals, and '_' for blanks (the
// no-break space 255 too), controls and points.
char shortChar(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    for (auto [small, capital] : capitals)
        if (c == small) return static_cast<char>(capital);
    if (c <= 32 || c == 127 || c == 255 || c == '.') return '_';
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

// A name before any tail: the base in full, the extension cut to 3.
ShortName basisOf(std::string_view realName) {
    const std::string text = cp437FromUtf8(realName, '_');
    std::size_t dot = text.rfind('.');
    std::string_view base = text, ext;
    if (dot != std::string::npos) {
        base = std::string_view(text).substr(0, dot);
        ext = std::string_view(text).substr(dot + 1, 3);
    }
    ShortName out;
    for (unsigned char c : base) out.name += shortChar(c);
    for (unsigned char c : ext) out.ext += shortChar(c);
    return out;
}

std::string joined(const ShortName& s) {
    return s.ext.empty() ? s.name : s.name + "." + s.ext;
}

// Six characters and ~1 to ~9, five and ~10 to ~99, and so on: always at most eight.
std::string tailed(const std::string& base, int n) {
    const std::string tail = "~" + std::to_string(n);
    return base.substr(0, std::min(base.size(), 8 - tail.size())) + tail;
}

} // namespace

std::vector<ShortName> uniqueShortNames(const std::vector<std::string_view>& realNames) {
    // Each distinct real name once, in byte order, so that tails do not depend on the order
    // of the table and the same directory always gives the same names.
    std::vector<std::string_view> names(realNames);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());

    std::vector<ShortName> shown(names.size());
    std::unordered_map<std::string, int> fitting; // how many fitting bases give each name
    for (std::size_t i = 0; i < names.size(); ++i) {
        shown[i] = basisOf(names[i]);
        if (shown[i].name.size() <= 8) ++fitting[joined(shown[i])];
    }

    // A fitting name stays when no other file gives it, or when the file's real name is
    // already exactly it.
    std::unordered_set<std::string> taken;
    std::vector<bool> needsTail(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string whole = joined(shown[i]);
        needsTail[i] =
            shown[i].name.size() > 8 || (fitting[whole] > 1 && names[i] != std::string_view(whole));
        if (!needsTail[i]) taken.insert(whole);
    }

    // The smallest free number; the names of one start all had their smaller numbers taken
    // by the time the next one asks, so its search starts where the last one ended.
    std::unordered_map<std::string, int> nextNumber;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!needsTail[i]) continue;
        ShortName& s = shown[i];
        const std::string start = s.name.substr(0, 6) + "." + s.ext;
        int& n = nextNumber.try_emplace(start, 1).first->second;
        for (;; ++n) {
            ShortName candidate{tailed(s.name, n), s.ext};
            if (taken.insert(joined(candidate)).second) {
                s = std::move(candidate);
                break;
            }
        }
    }

    std::vector<ShortName> out;
    out.reserve(realNames.size());
    for (std::string_view real : realNames)
        out.push_back(shown[std::lower_bound(names.begin(), names.end(), real) - names.begin()]);
    return out;
}

ShortName shortName(std::string_view realName) {
    return uniqueShortNames({realName}).front();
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

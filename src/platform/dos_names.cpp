#include "platform/dos_names.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/cp437.h"

namespace bw {

namespace {

// A code page 437 byte of a name as DOS keeps it: capitals (ç ü é ä å æ ö ñ have theirs in
// code page 437 too), and '_' for blanks (the no-break space 255 too), controls and points.
constexpr std::array<char, 256> makeShortChars() {
    std::array<char, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = static_cast<char>(c);
    for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<char>(c - 'a' + 'A');
    constexpr std::pair<int, int> capitals[] = {{0x87, 0x80}, {0x81, 0x9A}, {0x82, 0x90},
                                                {0x84, 0x8E}, {0x86, 0x8F}, {0x91, 0x92},
                                                {0x94, 0x99}, {0xA4, 0xA5}};
    for (auto [small, capital] : capitals) t[small] = static_cast<char>(capital);
    for (int c = 0; c <= 32; ++c) t[c] = '_';
    t[127] = t[255] = t['.'] = '_';
    return t;
}
constexpr std::array<char, 256> shortChars = makeShortChars();

char shortChar(char c) {
    return shortChars[static_cast<unsigned char>(c)];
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
    out.name.resize(base.size());
    std::transform(base.begin(), base.end(), out.name.begin(), shortChar);
    out.ext.resize(ext.size());
    std::transform(ext.begin(), ext.end(), out.ext.begin(), shortChar);
    return out;
}

std::string joined(const ShortName& s) {
    return s.ext.empty() ? s.name : s.name + "." + s.ext;
}

// A whole short name in two numbers; no byte of one is 0, so the padding cannot collide.
struct Packed {
    uint64_t name = 0;
    uint32_t ext = 0;
    bool operator==(const Packed&) const = default;
};

Packed packed(std::string_view name, std::string_view ext) {
    Packed p;
    std::memcpy(&p.name, name.data(), std::min<std::size_t>(name.size(), 8));
    std::memcpy(&p.ext, ext.data(), std::min<std::size_t>(ext.size(), 3));
    return p;
}

struct PackedHash {
    std::size_t operator()(const Packed& p) const {
        return std::hash<uint64_t>{}(p.name * 0x9E3779B97F4A7C15u ^ p.ext);
    }
};

} // namespace

std::vector<ShortName> uniqueShortNames(const std::vector<std::string_view>& realNames) {
    // Each distinct real name once: a file that two patterns found has one name.
    std::unordered_map<std::string_view, std::size_t> slotOf;
    slotOf.reserve(realNames.size());
    std::vector<std::string_view> names;
    std::vector<std::size_t> slots;
    slots.reserve(realNames.size());
    for (std::string_view real : realNames) {
        auto [it, added] = slotOf.try_emplace(real, names.size());
        if (added) names.push_back(real);
        slots.push_back(it->second);
    }

    std::vector<ShortName> shown(names.size());
    std::unordered_map<Packed, int, PackedHash> fitting; // how many fitting bases give a name
    fitting.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        shown[i] = basisOf(names[i]);
        if (shown[i].name.size() <= 8) ++fitting[packed(shown[i].name, shown[i].ext)];
    }

    // A fitting name stays when no other file gives it, or when the file's real name is
    // already exactly it.
    std::unordered_set<Packed, PackedHash> taken;
    taken.reserve(names.size());
    std::vector<std::size_t> needTails;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const ShortName& n = shown[i];
        const Packed key = packed(n.name, n.ext);
        const bool keeps = n.name.size() <= 8 && (fitting[key] == 1 || names[i] == joined(n));
        if (keeps)
            taken.insert(key);
        else
            needTails.push_back(i);
    }

    // Tails in byte order of the real names, so that the same directory always gives the same
    // names. The smallest free number: the names of one start all had their smaller numbers
    // taken by the time the next one asks, so its search starts where the last one ended.
    std::sort(needTails.begin(), needTails.end(),
              [&](std::size_t a, std::size_t b) { return names[a] < names[b]; });
    std::unordered_map<Packed, int, PackedHash> nextNumber;
    for (std::size_t i : needTails) {
        ShortName& s = shown[i];
        int& n = nextNumber.try_emplace(packed(s.name.substr(0, 6), s.ext), 1).first->second;
        for (;; ++n) {
            // Six characters and ~1 to ~9, five and ~10 to ~99, and so on: at most eight.
            char tail[16] = "~";
            const char* end = std::to_chars(tail + 1, tail + sizeof tail, n).ptr;
            const std::size_t tailLength = static_cast<std::size_t>(end - tail);
            std::string name = s.name.substr(0, std::min(s.name.size(), 8 - tailLength));
            name.append(tail, tailLength);
            if (taken.insert(packed(name, s.ext)).second) {
                s.name = std::move(name);
                break;
            }
        }
    }

    std::vector<ShortName> out;
    out.reserve(realNames.size());
    for (std::size_t slot : slots) out.push_back(shown[slot]);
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

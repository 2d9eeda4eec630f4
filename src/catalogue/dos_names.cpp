#include "catalogue/dos_names.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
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

bool hasWildcard(std::string_view p) {
    for (char c : p)
        if (c == '*' || c == '?') return true;
    return false;
}

bool globMatch(std::string_view p, std::string_view s) {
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

// A name before any tail: the first 8 characters of the base and whether there are more, the
// extension cut to 3. A point is never part of a UTF-8 sequence, so the real name splits at
// its last point before it is read as characters.
struct Basis {
    char name[8]; // zero after the name, as is `ext` after the extension
    char ext[4];
    uint8_t baseLength = 0; // in characters; only up to 9, enough to tell that it is long
    uint8_t extLength = 0;

    std::size_t nameLength() const { return std::min<std::size_t>(baseLength, 8); }
    bool fits() const { return baseLength <= 8; }
};

// Reads `text` as code page 437 into at most `room` short-name characters; returns how many
// characters it has, counting no further than `enough`.
std::size_t shortCharsOf(std::string_view text, char* out, std::size_t room, std::size_t enough) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size() && count < enough; ++count) {
        char c = text[at];
        if (static_cast<unsigned char>(c) < 0x80)
            ++at;
        else
            at += cp437ByteAt(text.substr(at), '_', c);
        if (count < room) out[count] = shortChar(c);
    }
    return count;
}

Basis basisOf(std::string_view realName) {
    Basis b{};
    std::size_t dot = realName.rfind('.');
    std::string_view base = realName, ext;
    if (dot != std::string_view::npos) {
        base = realName.substr(0, dot);
        ext = realName.substr(dot + 1);
    }
    // Nine characters tell a long base; three make the extension.
    b.baseLength = static_cast<uint8_t>(shortCharsOf(base, b.name, 8, 9));
    b.extLength = static_cast<uint8_t>(shortCharsOf(ext, b.ext, 3, 3));
    return b;
}

// True when the real name is already exactly its short name.
bool isItsOwnName(std::string_view real, const Basis& b) {
    return real == shortFileName({b.name, b.nameLength()}, {b.ext, b.extLength});
}

// A whole short name in two numbers; no byte of one is 0, so the padding cannot collide.
struct Packed {
    uint64_t name = 0;
    uint32_t ext = 0;
    bool operator==(const Packed&) const = default;
};

// The first `nameLength` characters of a name zero after its end, and an extension likewise.
Packed packed(const char (&name)[8], std::size_t nameLength, const char (&ext)[4]) {
    Packed p;
    std::memcpy(&p.name, name, 8);
    std::memcpy(&p.ext, ext, 4);
    if (nameLength < 8) p.name &= (uint64_t{1} << (8 * nameLength)) - 1;
    return p;
}

// A number for each short name met, in one flat block: a table of 1024 names makes no
// allocation per name. A number of 0 leaves its place free, so every user counts from 1.
class PackedCounts {
  public:
    explicit PackedCounts(std::size_t names) {
        int bits = 4;
        while ((std::size_t{1} << bits) < 2 * names) ++bits;
        slots_.resize(std::size_t{1} << bits);
        shift_ = 64 - bits;
    }
    int& operator[](const Packed& key) {
        // The top bits of the product depend on every byte of the name.
        const uint64_t h =
            (key.name ^ uint64_t{key.ext} * 0xC2B2AE3D27D4EB4Fu) * 0x9E3779B97F4A7C15u;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = h >> shift_;; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (s.value == 0) {
                s.name = key.name;
                s.ext = key.ext;
                return s.value;
            }
            if (s.name == key.name && s.ext == key.ext) return s.value;
        }
    }

  private:
    struct Slot {
        uint64_t name = 0;
        uint32_t ext = 0;
        int value = 0;
    };
    std::vector<Slot> slots_;
    int shift_ = 60;
};

// The distinct real names in byte order, and for each given name its place among them. A
// directory listing comes in that order already and is taken as it is.
const std::vector<std::string_view>& distinctInOrder(const std::vector<std::string_view>& realNames,
                                                     std::vector<std::string_view>& sorted,
                                                     std::vector<std::size_t>& slots) {
    const std::size_t count = realNames.size();
    slots.resize(count);
    bool ordered = true;
    for (std::size_t i = 1; i < count && ordered; ++i) ordered = realNames[i - 1] < realNames[i];
    if (ordered) {
        for (std::size_t i = 0; i < count; ++i) slots[i] = i;
        return realNames;
    }
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return realNames[a] < realNames[b]; });
    sorted.reserve(count);
    for (std::size_t i : order) {
        if (sorted.empty() || sorted.back() != realNames[i]) sorted.push_back(realNames[i]);
        slots[i] = sorted.size() - 1;
    }
    return sorted;
}

} // namespace

std::vector<ShortName> uniqueShortNames(const std::vector<std::string_view>& realNames) {
    // Each distinct real name once: a file that two patterns found has one name.
    std::vector<std::string_view> sorted;
    std::vector<std::size_t> slots;
    const std::vector<std::string_view>& names = distinctInOrder(realNames, sorted, slots);

    std::vector<Basis> shown(names.size());
    std::size_t fits = 0;
    for (std::size_t i = 0; i < names.size(); ++i) fits += (shown[i] = basisOf(names[i])).fits();
    PackedCounts fitting(fits); // how many fitting bases give a name
    for (const Basis& b : shown)
        if (b.fits()) ++fitting[packed(b.name, b.nameLength(), b.ext)];

    // A fitting name stays when no other file gives it, or when the file's real name is
    // already exactly it.
    PackedCounts taken(names.size());
    std::vector<std::size_t> needTails;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Basis& b = shown[i];
        const Packed key = packed(b.name, b.nameLength(), b.ext);
        const bool keeps = b.fits() && (fitting[key] == 1 || isItsOwnName(names[i], b));
        if (keeps)
            taken[key] = 1;
        else
            needTails.push_back(i);
    }

    // Tails in byte order of the real names (the order of `names`), so that the same directory
    // always gives the same names. The smallest free number: the names of one start all had
    // their smaller numbers taken by the time the next one asks, so its search starts where
    // the last one ended.
    PackedCounts nextNumber(needTails.size());
    for (std::size_t i : needTails) {
        Basis& b = shown[i];
        int& n = nextNumber[packed(b.name, std::min<std::size_t>(b.nameLength(), 6), b.ext)];
        n = std::max(n, 1);
        for (;; ++n) {
            // Six characters and ~1 to ~9, five and ~10 to ~99, and so on: at most eight.
            char tail[16] = "~";
            const char* end = std::to_chars(tail + 1, tail + sizeof tail, n).ptr;
            const std::size_t tailLength = static_cast<std::size_t>(end - tail);
            char name[8] = {};
            const std::size_t keep = std::min(b.nameLength(), 8 - tailLength);
            std::memcpy(name, b.name, keep);
            std::memcpy(name + keep, tail, tailLength);
            int& owner = taken[packed(name, 8, b.ext)];
            if (owner == 0) {
                owner = 1;
                std::memcpy(b.name, name, 8);
                b.baseLength = static_cast<uint8_t>(keep + tailLength);
                break;
            }
        }
    }

    std::vector<ShortName> out(realNames.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        const Basis& b = shown[slots[i]];
        out[i].name.assign(b.name, b.nameLength());
        out[i].ext.assign(b.ext, b.extLength);
    }
    return out;
}

ShortName shortName(std::string_view realName) {
    return uniqueShortNames({realName}).front();
}

std::string shortFileName(std::string_view name, std::string_view ext) {
    std::string joined(name);
    if (!ext.empty()) joined.append(".").append(ext);
    return joined;
}

bool matchesPattern(std::string_view pattern, std::string_view fileName) {
    // As in DOS, a name without a point has an empty extension: "*.*" and "name.*" take it,
    // and "*." takes only such names.
    std::size_t cut = pattern.ends_with(".*") ? 2 : pattern.ends_with('.') ? 1 : 0;
    if (cut > 0 && fileName.find('.') == std::string_view::npos)
        return globMatch(pattern.substr(0, pattern.size() - cut), fileName);
    return globMatch(pattern, fileName);
}

PreparedPattern::PreparedPattern(std::string_view pattern) : pattern_(pattern) {
    const bool pointCut = pattern.ends_with('.') || pattern.ends_with(".*");
    if (!pattern.empty() && pattern.front() == '*' && !pointCut &&
        !hasWildcard(pattern.substr(1))) {
        endOnly_ = true;
        for (char c : pattern.substr(1)) end_ += fold(static_cast<unsigned char>(c));
        if (!end_.empty()) last_ = end_.back();
    }
}

bool PreparedPattern::matchesFully(std::string_view fileName) const {
    if (!endOnly_) return matchesPattern(pattern_, fileName);
    if (fileName.size() < end_.size()) return false;
    const char* tail = fileName.data() + (fileName.size() - end_.size());
    for (std::size_t i = 0; i < end_.size(); ++i)
        if (fold(static_cast<unsigned char>(tail[i])) != end_[i]) return false;
    return true;
}

} // namespace bw

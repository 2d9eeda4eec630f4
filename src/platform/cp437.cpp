/*
 * Converts between UTF-8 and code page 437 bytes by means of two tables, one of glyphs and one of
 * case folds. Text coming in goes through cp437FromUtf8, which repeatedly takes one character off
 * the front with cp437ByteAt; that decodes it strictly and searches the glyph table for its byte.
 * appendUtf8 goes the other way, from a code point to UTF-8.
 */
#include "platform/cp437.h"

#include <algorithm>
#include <utility>

namespace bw {

namespace {

constexpr std::array<char32_t, 256> makeTable() {
    std::array<char32_t, 256> t{};
    // clang-format off
    constexpr char32_t low[32] = {
        U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',  // 0x00
        U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',  // 0x10
    };
    constexpr char32_t high[128] = {
        U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',  // 0x80
        U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',  // 0x90
        U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',  // 0xA0
        U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',  // 0xB0
        U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',  // 0xC0
        U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',  // 0xD0
        U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',  // 0xE0
        U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',  // 0xF0
    };
    // clang-format on
    for (int i = 0; i < 32; ++i) t[i] = low[i];
    for (int i = 32; i < 127; ++i) t[i] = static_cast<char32_t>(i);
    // 127 is a control in ASCII, so the plain range above stops at 126 and this byte gets its
    // glyph by hand.
    t[127] = U'⌂';
    for (int i = 0; i < 128; ++i) t[128 + i] = high[i];
    return t;
}

constexpr std::array<uint8_t, 256> makeFoldTable() {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = static_cast<uint8_t>(c);
    for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<uint8_t>(c - 'a' + 'A');
    constexpr std::pair<int, int> capitals[] = {
        {0x87, 0x80}, {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F},
        {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}, {0xE5, 0xE4}, {0xED, 0xE8}};
    for (auto [small, capital] : capitals) t[small] = static_cast<uint8_t>(capital);
    return t;
}

// The byte of a glyph; a control character has none (no glyph is a control).
std::optional<uint8_t> glyphByte(char32_t c) {
    if (c >= 0x20 && c < 0x7F) return static_cast<uint8_t>(c);
    // Only bytes whose glyph differs from their ASCII meaning are searched: U+263A gives 1, while
    // U+0001 matches nothing. Byte 0 shares its blank with 0x20, which the range test above has
    // already answered.
    for (int b = 1; b < 256; ++b)
        if ((b < 0x20 || b >= 0x7F) && cp437Glyphs[b] == c) return static_cast<uint8_t>(b);
    return std::nullopt;
}

bool continuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

} // namespace

// Both initialisers are constant expressions, so the tables are filled before any dynamic
// initialisation that might read them.
const std::array<char32_t, 256> cp437Glyphs = makeTable();
const std::array<uint8_t, 256> cp437FoldTable = makeFoldTable();

std::size_t decodeUtf8(std::string_view s, char32_t& c) {
    // Where char is signed, a byte such as 0xE2 would be negative and fail the range tests below.
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b = at(0);
    if (b < 0x80) {
        c = b;
        return 1;
    }
    // 0xC0 and 0xC1 could only begin overlong forms, and 0xF5 upwards would pass U+10FFFF, so they
    // count as no lead byte, like a stray continuation byte.
    std::size_t n = b >= 0xC2 && b <= 0xDF   ? 2
                    : b >= 0xE0 && b <= 0xEF ? 3
                    : b >= 0xF0 && b <= 0xF4 ? 4
                                             : 0;
    if (n == 0 || s.size() < n) return 0;
    // Four lead bytes narrow the second byte: E0 A0 starts at U+0800, ED 9F ends at U+D7FF just
    // before the surrogates, F0 90 starts at U+10000 and F4 8F ends at U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
    if (at(1) < low || at(1) > high) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (!continuation(at(i))) return 0;
    c = n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
    // Six bits per continuation byte: E2 98 BA goes 0x2, 0x98, 0x263A.
    for (std::size_t i = 1; i < n; ++i) c = c << 6 | (at(i) & 0x3F);
    return n;
}

std::optional<uint8_t> cp437ByteOf(char32_t glyph) {
    for (int i = 128; i < 256; ++i)
        if (cp437Glyphs[i] == glyph) return static_cast<uint8_t>(i);
    return std::nullopt;
}

std::string cp437FromUtf8(std::string_view utf8, char missing) {
    // Most names are printable ASCII, which is its own code page 437.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
        return std::string(utf8);
    std::string out;
    // Each step takes at least one byte and adds exactly one, so the result never outgrows this.
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        char byte = 0;
        utf8.remove_prefix(cp437ByteAt(utf8, missing, byte));
        out += byte;
    }
    return out;
}

std::size_t cp437ByteAt(std::string_view utf8, char missing, char& byte) {
    char32_t c = 0;
    std::size_t n = decodeUtf8(utf8, c);
    auto glyph = n ? glyphByte(c) : std::nullopt;
    byte = glyph ? static_cast<char>(*glyph) : missing;
    // A malformed start still takes one byte, or the caller's loop would never end: E2 98 41 gives
    // two missing characters, then A.
    return n ? n : 1;
}

void appendUtf8(std::string& out, char32_t c) {
    // Each branch takes the shortest form, the only one decodeUtf8 accepts: U+0800 becomes E0 A0
    // 80.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace bw

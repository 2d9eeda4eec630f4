#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bw {

// The glyph of every code page 437 byte as a Unicode code point. Control bytes have glyphs too
// (0x01 a smiling face, 0x1B a left arrow), so no byte reaches the terminal as a control.
extern const std::array<char32_t, 256> cp437Glyphs;

inline char32_t cp437Glyph(uint8_t byte) {
    return cp437Glyphs[byte];
}

// The length of the well-formed UTF-8 sequence at the start of non-empty `s`, with its code
// point in `c`; 0 when none starts there (overlong forms, surrogates and code points past
// U+10FFFF included).
std::size_t decodeUtf8(std::string_view s, char32_t& c);

// The UTF-8 bytes of one code point.
void appendUtf8(std::string& out, char32_t c);

// The byte whose glyph is `glyph`, for characters typed on a Unicode keyboard; only glyphs of
// the bytes 128 to 255 are looked up (below that the character is its own byte).
std::optional<uint8_t> cp437ByteOf(char32_t glyph);

// UTF-8 text, such as a file name, as code page 437 bytes: each character that has a glyph
// becomes the byte of that glyph; each other character, and each byte that is not part of
// valid UTF-8, becomes one `missing`.
std::string cp437FromUtf8(std::string_view utf8, char missing);

// The first character of non-empty `utf8` as cp437FromUtf8 makes it, into `byte`; returns how
// many bytes of `utf8` it took, so a caller can stop after as many characters as it needs.
std::size_t cp437ByteAt(std::string_view utf8, char missing, char& byte);

// A code page 437 byte with its case folded: a to z and the letters whose other case code
// page 437 also has (ç Ç, ü Ü, é É, ä Ä, å Å, æ Æ, ö Ö, ñ Ñ, σ Σ, φ Φ) become the capital;
// every other byte stays itself.
extern const std::array<uint8_t, 256> cp437FoldTable;

inline uint8_t cp437Folded(uint8_t byte) {
    return cp437FoldTable[byte];
}

} // namespace bw

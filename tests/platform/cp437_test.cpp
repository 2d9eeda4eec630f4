/*
 * Checks the code page 437 tables and conversions: byte to glyph, glyph back to byte, UTF-8 text
 * to bytes, and case folding. A few known values are compared directly, while loops over the byte
 * range hold the general rules, such as that no glyph is a terminal control.
 */
#include <algorithm>
#include <cctype>
#include <string>

#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace bw {
namespace {

TEST(Cp437, KnownBytesShowTheirGlyphs) {
    const struct {
        uint8_t byte;
        char32_t glyph;
    } cases[] = {{0x00, U' '}, {0x01, U'☺'}, {0x02, U'☻'}, {0x03, U'♥'},     {0x07, U'•'},
                 {0x08, U'◘'}, {0x0A, U'◙'}, {0x0D, U'♪'}, {0x10, U'►'},     {0x11, U'◄'},
                 {0x18, U'↑'}, {0x19, U'↓'}, {0x1B, U'←'}, {'A', U'A'},      {0x7F, U'⌂'},
                 {0x80, U'Ç'}, {0xB0, U'░'}, {0xBA, U'║'}, {0xC4, U'─'},     {0xCA, U'╩'},
                 {0xCB, U'╦'}, {0xCD, U'═'}, {0xDB, U'█'}, {0xE1, U'ß'},     {0xE6, U'µ'},
                 {0xF9, U'∙'}, {0xFA, U'·'}, {0xFE, U'■'}, {0xFF, U'\u00A0'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.byte});
        EXPECT_EQ(cp437Glyph(c.byte), c.glyph);
    }
}

TEST(Cp437, NoByteReachesTheTerminalAsAControl) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        char32_t g = cp437Glyph(static_cast<uint8_t>(b));
        EXPECT_GE(g, U' ');
        EXPECT_NE(g, U'\x7F');
        EXPECT_FALSE(g >= 0x80 && g <= 0x9F) << "C1 control";
    }
}

TEST(Cp437, HighGlyphsAreDistinctAndMapBack) {
    for (int b = 128; b < 256; ++b) {
        SCOPED_TRACE(b);
        // The round trip also proves the glyphs distinct: if two bytes shared one, it could map
        // back to only one of them.
        EXPECT_EQ(cp437ByteOf(cp437Glyph(static_cast<uint8_t>(b))), b);
    }
    EXPECT_EQ(cp437ByteOf(U'☺'), std::nullopt); // a control byte is never typed this way
    EXPECT_EQ(cp437ByteOf(U'€'), std::nullopt);
}

TEST(Cp437, Utf8TextBecomesGlyphBytes) {
    // A valid character without a glyph byte gives one replacement, so the four-byte note becomes
    // a single question mark. Malformed input gives one for each byte, so the nine bytes of the
    // overlong case give nine. The literal with 0x7F is split because the following c would be
    // read as another hex digit.
    const struct {
        std::string_view utf8, shown;
    } cases[] = {
        {"M\xC3\xBCsik", "M\x81sik"},
        {"\xC3\x86nima d\xC3\xA9j\xC3\xA0", "\x92nima d\x82j\x85"},
        {"\xE2\x98\xBA \xE2\x95\x90 \xC2\xA0", "\x01 \xCD \xFF"}, // glyphs of control bytes too
        {"\xE6\x97\xA5\xE6\x9C\xAC", "??"},
        {"a\nb\x7F"
         "c\x01",
         "a?b?c?"}, // control characters have no glyph
        {"\xE9t\xE9", "?t?"},
        {"\xF0\x9F\x8E\xB5!", "?!"},
        {"\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80", "?????????"}, // overlong, surrogate, too big
        {"\xE2\x82", "??"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.utf8));
        EXPECT_EQ(cp437FromUtf8(c.utf8, '?'), c.shown);
    }
}

// Two bytes fold alike exactly when their glyphs are the two cases of one letter.
TEST(Cp437, FoldingJoinsTheTwoCasesOfALetterAndNothingElse) {
    const std::u32string pairs[] = {U"aA", U"zZ", U"çÇ", U"üÜ", U"éÉ", U"äÄ",
                                    U"åÅ", U"æÆ", U"öÖ", U"ñÑ", U"σΣ", U"φΦ"};
    int joined = 0;
    for (int a = 0; a < 256; ++a)
        for (int b = a + 1; b < 256; ++b) {
            // Only pairs that fold alike go on to the letter check, so a letter whose cases fail
            // to join shows up only in the final count.
            if (cp437Folded(static_cast<uint8_t>(a)) != cp437Folded(static_cast<uint8_t>(b)))
                continue;
            ++joined;
            const std::u32string pair{cp437Glyph(static_cast<uint8_t>(a)),
                                      cp437Glyph(static_cast<uint8_t>(b))};
            // Either case may have the lower byte: Ç is 0x80 and ç 0x87, but ü is 0x81 and Ü 0x9A.
            const std::u32string swapped{pair[1], pair[0]};
            const bool letter = std::ranges::any_of(
                pairs, [&](const std::u32string& p) { return p == pair || p == swapped; });
            const bool ascii = a < 128 && b < 128 && std::toupper(a) == std::toupper(b);
            EXPECT_TRUE(letter || ascii) << a << " " << b;
        }
    EXPECT_EQ(joined, 26 + 10); // a to z, and the ten letters of code page 437 with both cases
    // Folding a folded byte must change nothing, so text that is already folded can be folded
    // again.
    for (int b = 0; b < 256; ++b) {
        const uint8_t folded = cp437Folded(static_cast<uint8_t>(b));
        EXPECT_EQ(cp437Folded(folded), folded) << b;
    }
    EXPECT_EQ(cp437Folded('5'), '5');
    EXPECT_EQ(cp437Folded(0xE1), 0xE1); // ß has no capital of its own
}

} // namespace
} // namespace bw

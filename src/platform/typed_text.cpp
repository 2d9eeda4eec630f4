/*
 * Checks UTF-8 sequences and turns pasted text into code page 437 bytes. completePart picks a cut
 * that keeps an unfinished character or end bracket back, because pasteText drops a broken
 * sequence and its other half would be lost too.
 */
#include "platform/typed_text.h"

#include "platform/cp437.h"

namespace bw {

int utf8Length(uint8_t lead, char32_t& bits) {
    int more = lead >= 0xC2 && lead <= 0xDF   ? 1
               : lead >= 0xE0 && lead <= 0xEF ? 2
               : lead >= 0xF0 && lead <= 0xF4 ? 3
                                              : -1;
    // Keeps the payload bits: 0xE2 has two bytes to follow, and 0x3F >> 2 = 0x0F leaves 2. ASCII
    // gives -1 too, with `bits` untouched.
    if (more > 0) bits = lead & (0x3F >> more);
    return more;
}

bool isUtf8Character(char32_t c, int length) {
    const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    return c >= smallest && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

std::optional<uint8_t> letterByte(char32_t character) {
    auto byte = cp437ByteOf(character);
    if (byte && *byte >= 128) return byte;
    return std::nullopt;
}

std::vector<uint8_t> pasteText(std::string_view raw) {
    std::vector<uint8_t> text;
    for (std::size_t i = 0; i < raw.size();) {
        char32_t c = 0;
        const std::size_t n = decodeUtf8(raw.substr(i), c);
        // A byte that starts no whole character is dropped, and what follows read afresh.
        i += n == 0 ? 1 : n;
        if (n == 0) continue;
        // letterByte refuses bytes below 128, so ASCII is taken here; tabs and line breaks go with
        // the controls.
        if (c < 0x80) {
            if (c >= 32 && c != 127) text.push_back(static_cast<uint8_t>(c));
        } else if (auto byte = letterByte(c)) {
            text.push_back(*byte);
        }
    }
    return text;
}

std::size_t completePart(std::string_view raw, std::string_view pasteEnd) {
    std::size_t end = raw.size();
    std::size_t esc = raw.rfind('\033');
    if (esc != std::string_view::npos && pasteEnd.starts_with(raw.substr(esc))) end = esc;
    // An unfinished character has at most three bytes. With E2 82 at the end, back is 2 and two
    // must follow the lead, so both stay behind.
    for (std::size_t back = 1; back <= 3 && back <= end; ++back) {
        auto b = static_cast<uint8_t>(raw[end - back]);
        if ((b & 0xC0) == 0x80) continue;
        char32_t bits = 0;
        if (b >= 0xC0 && utf8Length(b, bits) >= static_cast<int>(back)) end -= back;
        break;
    }
    return end;
}

} // namespace bw

#include "platform/key_decoder.h"

#include <curses.h>

#include "platform/cp437.h"

namespace bw {

namespace {

namespace scan {
constexpr uint8_t f1 = 59, home = 71, up = 72, pgUp = 73, left = 75, right = 77, end = 79,
                  down = 80, pgDn = 81, ins = 82, del = 83, shiftTab = 15, f11 = 133, f12 = 134,
                  ctrlPgUp = 132, ctrlPgDn = 118;
}

Stroke extended(uint8_t scanCode) {
    return {0, scanCode};
}

Stroke decodeCharacter(uint32_t ch) {
    switch (ch) {
    case 127:
        return {8}; // Backspace sent as DEL
    default:
        break;
    }
    if (ch < 128) return {static_cast<uint8_t>(ch)};
    if (auto byte = cp437ByteOf(static_cast<char32_t>(ch))) return {*byte};
    return {};
}

Stroke decodeKeyCode(int code, const ExtendedKeyCodes& codes) {
    if (code >= KEY_F(1) && code <= KEY_F(10))
        return extended(static_cast<uint8_t>(scan::f1 + code - KEY_F(1)));
    if (code == codes.ctrlPgUp) return extended(scan::ctrlPgUp);
    if (code == codes.ctrlPgDn) return extended(scan::ctrlPgDn);
    switch (code) {
    case KEY_F(11):
        return extended(scan::f11);
    case KEY_F(12):
        return extended(scan::f12);
    case KEY_HOME:
    case KEY_A1:
        return extended(scan::home);
    case KEY_UP:
        return extended(scan::up);
    case KEY_PPAGE:
    case KEY_A3:
        return extended(scan::pgUp);
    case KEY_LEFT:
        return extended(scan::left);
    case KEY_RIGHT:
        return extended(scan::right);
    case KEY_END:
    case KEY_C1:
        return extended(scan::end);
    case KEY_DOWN:
        return extended(scan::down);
    case KEY_NPAGE:
    case KEY_C3:
        return extended(scan::pgDn);
    case KEY_IC:
        return extended(scan::ins);
    case KEY_DC:
        return extended(scan::del);
    case KEY_BTAB:
        return extended(scan::shiftTab);
    case KEY_BACKSPACE:
        return {8};
    case KEY_ENTER:
        return {13};
    default:
        return {};
    }
}

} // namespace

Stroke decodeKey(RawKey key, const ExtendedKeyCodes& codes) {
    return key.isKey ? decodeKeyCode(static_cast<int>(key.value), codes)
                     : decodeCharacter(key.value);
}

uint8_t altLetterScanCode(uint32_t ch) {
    // The letters' scan codes follow the keyboard rows, not the alphabet.
    static constexpr uint8_t letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                            49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    if (ch >= 'a' && ch <= 'z') return letters[ch - 'a'];
    if (ch >= 'A' && ch <= 'Z') return letters[ch - 'A'];
    return 0;
}

std::optional<Stroke> decodeAlt(RawKey next) {
    if (next.isKey) return std::nullopt;
    if (uint8_t code = altLetterScanCode(next.value)) return extended(code);
    return std::nullopt;
}

} // namespace bw

#pragma once

#include <bitset>
#include <cstdint>
#include <optional>

namespace bw {

// One key stroke. 0 to 127: a character code (Ctrl-letters, Tab, Enter, Esc included);
// 128 to 255: an extended key, its scan code plus 128 (a scan code of 128 or more stays as it
// is, so Ctrl-PgUp is 132); typedBase plus a code page 437 byte: a typed letter 128 to 255,
// such as a national letter; then a paste, a mouse report and a character code page 437 lacks.
using KeyCode = uint16_t;

// The PC scan codes of the extended keys the program knows: the one table of them.
namespace scan {
// Alt plus a letter, a to z: the letters' scan codes follow the keyboard rows.
constexpr uint8_t altLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr uint8_t ctrlAt = 3, shiftTab = 15, altP = altLetters['p' - 'a'],
                  altH = altLetters['h' - 'a'], altF = altLetters['f' - 'a'],
                  altN = altLetters['n' - 'a'], f1 = 59, f2 = 60, f3 = 61, f4 = 62, f5 = 63,
                  f6 = 64, f7 = 65, f8 = 66, f9 = 67, f10 = 68, home = 71, up = 72, pgUp = 73,
                  left = 75, right = 77, end = 79, down = 80, pgDn = 81, ins = 82, del = 83,
                  ctrlPgDn = 118, ctrlPgUp = 132, f11 = 133, f12 = 134;
} // namespace scan

constexpr KeyCode extendedKey(uint8_t scanCode) {
    return scanCode < 128 ? static_cast<KeyCode>(scanCode + 128) : scanCode;
}

// The scan code a KeyCode of an extended key came from; 0 for any other KeyCode.
constexpr uint8_t scanCodeOf(KeyCode k) {
    if (k < 128 || k > 255) return 0;
    return k == scan::ctrlPgUp || k == scan::f11 || k == scan::f12 ? static_cast<uint8_t>(k)
                                                                   : static_cast<uint8_t>(k - 128);
}

constexpr KeyCode typedBase = 0x100;
constexpr KeyCode keyCodeCount = 0x203;

// A character typed as code page 437 byte `byte`.
constexpr KeyCode typedKey(uint8_t byte) {
    return byte < 128 ? byte : static_cast<KeyCode>(typedBase + byte);
}

// The byte of a typed printable character (32 to 126, or a letter 128 to 255); nothing for
// control characters and every other key.
constexpr std::optional<uint8_t> typedByte(KeyCode k) {
    if (k >= 32 && k <= 126) return static_cast<uint8_t>(k);
    if (k >= typedBase + 128 && k < typedBase + 256) return static_cast<uint8_t>(k - typedBase);
    return std::nullopt;
}

using KeySet = std::bitset<keyCodeCount>;

namespace key {
constexpr KeyCode ctrlA = 1, ctrlD = 4, ctrlF = 6, ctrlG = 7, backspace = 8, tab = 9, enter = 13,
                  ctrlS = 19, ctrlY = 25, esc = 27, space = 32;
constexpr KeyCode ctrlAt = extendedKey(scan::ctrlAt), altP = extendedKey(scan::altP),
                  altH = extendedKey(scan::altH), altF = extendedKey(scan::altF),
                  altN = extendedKey(scan::altN), f1 = extendedKey(scan::f1),
                  f2 = extendedKey(scan::f2), f3 = extendedKey(scan::f3),
                  f4 = extendedKey(scan::f4), f5 = extendedKey(scan::f5),
                  f6 = extendedKey(scan::f6), f7 = extendedKey(scan::f7),
                  f8 = extendedKey(scan::f8), f9 = extendedKey(scan::f9),
                  f10 = extendedKey(scan::f10), home = extendedKey(scan::home),
                  up = extendedKey(scan::up), pgUp = extendedKey(scan::pgUp),
                  left = extendedKey(scan::left), right = extendedKey(scan::right),
                  end = extendedKey(scan::end), down = extendedKey(scan::down),
                  pgDn = extendedKey(scan::pgDn), ins = extendedKey(scan::ins),
                  del = extendedKey(scan::del), ctrlPgDn = extendedKey(scan::ctrlPgDn),
                  ctrlPgUp = extendedKey(scan::ctrlPgUp);
// Not keys of the PC keyboard: what the console read says instead (the text of a paste and
// the place of a mouse report are in the console's last input).
constexpr KeyCode paste = 0x200, mouse = 0x201, noGlyph = 0x202;
} // namespace key

static_assert(key::f1 == 187 && key::altH == 163 && key::ctrlPgUp == 132 && key::ctrlPgDn == 246 &&
              key::altP == 153 && key::ctrlAt == 131);

} // namespace bw

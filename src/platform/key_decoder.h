#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace bw {

// What one get_wch call gave: a character, or (isKey) one of the terminal library's key codes.
struct RawKey {
    bool isKey = false;
    uint32_t value = 0;
    bool operator==(const RawKey&) const = default;
};

// Key codes the terminal library assigns at run time, found when the terminal is taken.
struct ExtendedKeyCodes {
    int ctrlPgUp = -1;
    int ctrlPgDn = -1;
};

// A PC key stroke: one character byte, or 0 and a scan code.
using Stroke = std::vector<uint8_t>;

// The stroke of one key; empty for a key the PC keyboard has no stroke for.
Stroke decodeKey(RawKey key, const ExtendedKeyCodes& codes);

// Esc followed at once by `next` is Alt plus that key when it is a letter (either case); for
// anything else there is no Alt stroke and Esc and `next` are two strokes.
std::optional<Stroke> decodeAlt(RawKey next);

// The PC scan code of Alt plus a letter (Alt-H is 35); 0 for anything but a letter.
uint8_t altLetterScanCode(uint32_t ch);

} // namespace bw

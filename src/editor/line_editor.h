#pragma once

#include <bitset>

#include "program/program.h"

namespace bw {

using ByteSet = std::bitset<256>;

// The printable characters and the letters from 128 up (national letters, as code page 437
// has them): what a field of typed text takes.
ByteSet printableBytes();

// Edits `text` in place in a field of `maxLength` cells at (column, row) of the whole screen,
// in the current attribute, until a key of `exitSet` (a to z tested as A to Z) arrives; that
// key, so mapped, goes into `exitKey`. Typing only inserts; the first typed character of a
// call replaces the old value. `acceptSet` holds the code page 437 bytes that may be typed; a
// paste types its text as if each character were typed. `changed` is set as soon as a key
// changes the text (so that a signal meanwhile still knows).
void editLine(Program& p, BoundedString<255>& text, uint8_t maxLength, uint8_t column, uint8_t row,
              const ByteSet& acceptSet, const KeySet& exitSet, KeyCode& exitKey, bool& changed);

} // namespace bw

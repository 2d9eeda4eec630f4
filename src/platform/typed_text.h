#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace bw {

// Continuation bytes that follow a UTF-8 lead byte, its bits of the character in `bits`; -1 for
// a byte no character starts with.
int utf8Length(uint8_t lead, char32_t& bits);

// True when `length` bytes of UTF-8 may stand for the character: not an overlong form of a
// shorter one, not a surrogate, not beyond U+10FFFF.
bool isUtf8Character(char32_t character, int length);

// A typed character is its code page 437 byte, if it has one from 128 up; below that the bytes
// are control codes, which a typed character never becomes.
std::optional<uint8_t> letterByte(char32_t character);

// The printable text of a paste (UTF-8) as code page 437 bytes: control bytes and characters
// without a byte are left out.
std::vector<uint8_t> pasteText(std::string_view raw);

// How much of a paste's raw bytes can be handed over now: a trailing piece that may be the
// start of the end bracket or of a character stays for the next bytes.
std::size_t completePart(std::string_view raw, std::string_view pasteEnd);

} // namespace bw

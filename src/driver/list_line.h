#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/bounded_string.h"

namespace bw {

// What --list prints of one module, as it was read: the real name holds the bytes on disk and
// the member's name is UTF-8; every other text is code page 437, written as UTF-8 without its
// trailing blanks.
struct ListedModule {
    std::string_view realName;
    std::string_view kind;
    int64_t size = 0;
    int channels = 0;
    std::string_view title;
    std::span<const BoundedString<32>> songText;
    // From a kept description, or a packed module's FILE_ID.DIZ; an empty one is left out.
    std::string_view author, style, comment, date;
    // A packed module's member; the archive's FILE_ID.DIZ, where it has one.
    std::string_view member;
    std::optional<std::string_view> diz;
};

// Appends tab-separated fields: real name, kind, size, channels, title, song text joined by
// " | ". A tab, line feed, carriage return or backslash inside a field is written as \t, \n,
// \r or \\; other bytes of a real name go out as they are, but for a terminal its control
// characters are written as \xHH.
void appendTsvLine(std::string& out, const ListedModule& m, bool onTerminal = false);

// A real name as a message names it: as a line on a terminal shows it, so that it stays on
// one line and cannot act on the terminal.
std::string shownName(std::string_view name);

// Single fields as the lines above write them, for other listings: a real name or a member's
// name (bytes as they are), and code page 437 text (as UTF-8, trailing blanks dropped).
void appendTsvNameField(std::string& out, std::string_view name, bool onTerminal);
void appendTsvTextField(std::string& out, std::string_view cp437);
void appendJsonNameField(std::string& out, std::string_view name);
void appendJsonTextField(std::string& out, std::string_view cp437);

// Appends one JSON object, with "member" and "diz" (its lines, without their line ends and
// the DOS end-of-file mark) for a packed module; a byte of the real name that is not part of
// valid UTF-8 becomes U+FFFD.
void appendJsonLine(std::string& out, const ListedModule& m);

} // namespace bw

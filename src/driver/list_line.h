#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bw {

// What --list prints of one module. The real name holds the bytes on disk; every other text
// is UTF-8 already.
struct ListedModule {
    std::string realName;
    std::string kind;
    int64_t size = 0;
    int channels = 0;
    std::string title;
    std::vector<std::string> songText;
    // From a kept description, or a packed module's FILE_ID.DIZ; an empty one is left out.
    std::string author, style, comment, date;
    // A packed module's member; the archive's FILE_ID.DIZ lines, where it has one.
    std::string member;
    std::optional<std::vector<std::string>> diz;
};

// Tab-separated fields: real name, kind, size, channels, title, song text joined by " | ".
// A tab, line feed, carriage return or backslash inside a field is written as \t, \n, \r or
// \\; other bytes of a real name go out as they are, but for a terminal its control
// characters are written as \xHH.
std::string tsvLine(const ListedModule& m, bool onTerminal = false);

// One JSON object, with "member" and "diz" for a packed module; a byte of the real name that is not
// part of valid UTF-8 becomes U+FFFD.
std::string jsonLine(const ListedModule& m);

// Code page 437 text as UTF-8, each byte as its glyph, trailing blanks dropped.
std::string cp437Text(std::string_view bytes);

} // namespace bw

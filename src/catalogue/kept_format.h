#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/kept_descriptions.h"

namespace bw {

// The first line: this text, then the directory's path.
constexpr std::string_view keptHeader = "Blurbwright descriptions of ";

// Names (and the directory) are bytes, fields code page 437 text.
enum class KeptText { name, field };

// A name or field as the file holds it: printable ASCII as it is, a backslash doubled, \xHH
// for any byte; a field's other characters are code page 437 glyphs in UTF-8 (each becomes its
// byte), a name's are UTF-8 kept as it is. False when `text` is not of that form.
bool unescapeKept(std::string_view text, std::string& out, KeptText kind);

// The header, then one line per entry: name, occurrence, author, style, comment, date,
// separated by tabs.
std::string keptFileText(const std::string& directory, const std::vector<KeptDescription>& entries);

// The header line, and then one line per entry.
void appendKeptHeader(std::string& out, const std::string& directory);
void appendKeptLine(std::string& out, const KeptDescription& entry);

// What a kept file's first line says, and how many of its lines were skipped: malformed,
// truncated, or a name and occurrence twice. A UTF-8 byte order mark and empty lines are no
// damage.
struct KeptScan {
    bool hasHeader = false;
    std::string directory;
    int badLines = 0;
};
// Gives each sound entry in turn to `each`, without holding them all.
KeptScan scanKeptFile(std::string_view text, const std::function<void(KeptDescription&)>& each);

struct ParsedKeptFile {
    bool hasHeader = false;
    std::string directory;
    std::vector<KeptDescription> entries;
    int badLines = 0; // lines skipped: malformed, truncated, or a name and occurrence twice
};

ParsedKeptFile parseKeptFile(std::string_view text);
// Only the first line: true when it is a header, with the directory it names.
bool parseKeptHeader(std::string_view text, std::string& directory);

} // namespace bw

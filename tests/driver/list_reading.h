#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace bw::test {

// One line of --list read back: the fields with their escapes undone.
std::vector<std::string> tsvFields(const std::string& line);

// One line of --json read back. Strict: a raw control byte in a string, a bad escape or
// anything after the object fails the parse.
using JsonValue = std::variant<std::string, long long, std::vector<std::string>>;
using JsonObject = std::map<std::string, JsonValue>;
JsonObject parseJsonObject(const std::string& line);

// The lines of a text, each without its line feed.
std::vector<std::string> linesOf(const std::string& text);

} // namespace bw::test

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bw {

struct ShortName {
    std::string name; // at most 8 characters
    std::string ext;  // at most 3
};

// The names DOS and VFAT would show for the files of one table, told apart. A real name is
// read as UTF-8 into code page 437 ('_' for what it lacks); then the base (before the last
// point) and the extension (cut to 3) are upper-cased, blanks, controls and inner points
// made '_'. A base of more than 8 takes a numeric tail (six characters and ~1 to ~9, five
// and ~10 on); a base that fits keeps its name unless another file gives the same, and then
// only the file whose real name is exactly that name keeps it. Tails go in byte order of the
// real names, the smallest free number first. Equal real names get equal names.
std::vector<ShortName> uniqueShortNames(const std::vector<std::string_view>& realNames);

// The short name of a file as if it were the only one.
ShortName shortName(std::string_view realName);

// A short name as one file name: the name, then a point and the extension when there is one.
std::string shortFileName(std::string_view name, std::string_view ext);

// DOS-style wildcard match without regard to case: '*' any run, '?' one character, "*.*" all,
// "*." only names without a point.
bool matchesPattern(std::string_view pattern, std::string_view fileName);

// A pattern made ready once for many names; it answers as matchesPattern does. The usual
// "*.EXT" only compares the end of each name.
class PreparedPattern {
  public:
    explicit PreparedPattern(std::string_view pattern);
    bool matches(std::string_view fileName) const {
        // Most names of a directory end otherwise, and their last character tells at once.
        if (last_ != 0 && (fileName.empty() || upper(fileName.back()) != last_)) return false;
        return matchesFully(fileName);
    }

  private:
    static char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
    bool matchesFully(std::string_view fileName) const;

    std::string pattern_;
    std::string end_; // upper case, when the name need only end so
    bool endOnly_ = false;
    char last_ = 0; // the last character of end_, when there is one
};

} // namespace bw

#include "settings/settings_parser.h"

#include <optional>

namespace bw {

namespace {

constexpr char ctrlZ = 26;
constexpr std::size_t patternLineMax = 255;
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
constexpr const char* blanks = " \t";

// Lines end at LF, CR LF or CR alone; a Ctrl+Z ends the text. A last line without an end
// still counts, but a final line end does not open another line.
class LineReader {
  public:
    explicit LineReader(std::string_view text) : rest_(text.substr(0, text.find(ctrlZ))) {}

    bool atEnd() const { return rest_.empty(); }
    int lineNumber() const { return number_; } // of the line `next` gave last

    std::string_view next() {
        ++number_;
        std::size_t end = rest_.find_first_of("\r\n");
        std::string_view line = rest_.substr(0, end);
        if (end == std::string_view::npos) {
            rest_ = {};
        } else {
            std::size_t width = rest_.compare(end, 2, "\r\n") == 0 ? 2 : 1;
            rest_.remove_prefix(end + width);
        }
        return line;
    }

    // The line after a value is a separator and is dropped unread.
    void skip() {
        if (!atEnd()) next();
    }

  private:
    std::string_view rest_;
    int number_ = 0;
};

// Both keep a view into the line even when nothing is left, never a null one.
std::string_view dropTrailingBlanks(std::string_view s) {
    std::size_t end = s.find_last_not_of(blanks);
    return s.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

std::string_view dropBlanks(std::string_view s) {
    std::size_t start = s.find_first_not_of(blanks);
    return dropTrailingBlanks(s.substr(start == std::string_view::npos ? s.size() : start));
}

// The next line that is not a comment. An empty line is the value itself where the item may
// be empty, and is passed over like a comment where it may not; there a line of blanks
// counts as empty too, since no program name or pattern can end in a blank.
std::optional<std::string_view> seekValue(LineReader& lines, bool emptyIsValue) {
    while (!lines.atEnd()) {
        std::string_view line = lines.next();
        bool empty = emptyIsValue ? line.empty() : dropBlanks(line).empty();
        if (empty ? emptyIsValue : line.front() != ';') return line;
    }
    return std::nullopt;
}

bool splitPatterns(std::string_view line, Settings& out, std::string& why) {
    line = line.substr(0, patternLineMax);
    std::size_t count = 1;
    for (char c : line) count += c == ',';
    if (count > maxPatterns) {
        why = std::to_string(count) + " patterns, at most " + std::to_string(maxPatterns);
        return false;
    }
    for (std::size_t i = 1; i <= count; ++i) {
        std::size_t comma = line.find(',');
        std::string_view piece = dropBlanks(line.substr(0, comma));
        if (piece.empty()) {
            why = "pattern " + std::to_string(i) + " is empty";
            return false;
        }
        if (piece.size() > BoundedString<5>::maxLength) {
            why = "pattern `" + std::string(piece) + "` is longer than " +
                  std::to_string(BoundedString<5>::maxLength) + " characters";
            return false;
        }
        out.patterns[i] = piece;
        line.remove_prefix(comma == std::string_view::npos ? line.size() : comma + 1);
    }
    out.patternCount = static_cast<uint8_t>(count);
    return true;
}

bool refuse(std::string* reason, std::string why) {
    if (reason) *reason = std::move(why);
    return false;
}

// A value cut short would run another command than the one written, so a longer one is
// refused; only blanks may run past the end, where splitting into words drops them.
bool fitsValue(std::string_view value, const char* item, const LineReader& lines,
               std::string& why) {
    constexpr std::size_t most = BoundedString<40>::maxLength;
    if (dropTrailingBlanks(value).size() <= most) return true;
    why = "line " + std::to_string(lines.lineNumber()) + ": " + item + " is longer than " +
          std::to_string(most) + " characters";
    return false;
}

} // namespace

bool parseSettings(std::string_view text, Settings& out, std::string* reason) {
    if (text.starts_with(byteOrderMark)) text.remove_prefix(byteOrderMark.size());
    LineReader lines(text);
    Settings read;

    std::string why;
    auto program = seekValue(lines, false);
    if (!program) return refuse(reason, "the file ends before the archiver program");
    if (!fitsValue(*program, "the archiver program", lines, why)) return refuse(reason, why);
    read.archiverProgram = dropTrailingBlanks(*program);
    lines.skip();

    std::string_view options = seekValue(lines, true).value_or("");
    if (!fitsValue(options, "the options line", lines, why)) return refuse(reason, why);
    read.archiverOptions = options.substr(0, BoundedString<40>::maxLength);
    lines.skip();

    auto patterns = seekValue(lines, false);
    if (!patterns) return refuse(reason, "the file ends before the pattern line");
    if (!splitPatterns(*patterns, read, why))
        return refuse(reason, "line " + std::to_string(lines.lineNumber()) + ": " + why);
    lines.skip();

    std::string_view tail = seekValue(lines, true).value_or("");
    if (!fitsValue(tail, "the tail", lines, why)) return refuse(reason, why);
    read.archiverTail = tail.substr(0, BoundedString<40>::maxLength);

    out = read;
    return true;
}

} // namespace bw

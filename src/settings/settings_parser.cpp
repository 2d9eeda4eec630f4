#include "settings/settings_parser.h"

#include <optional>

namespace bw {

namespace {

constexpr char ctrlZ = 26;
constexpr std::size_t patternLineMax = 255;

// Lines end at LF, CR LF or CR alone; a Ctrl+Z ends the text. A last line without an end
// still counts, but a final line end does not open another line.
class LineReader {
  public:
    explicit LineReader(std::string_view text) : rest_(text.substr(0, text.find(ctrlZ))) {}

    bool atEnd() const { return rest_.empty(); }

    std::string_view next() {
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
};

// The next line that is not a comment. An empty line is the value itself where the item may
// be empty, and is passed over like a comment where it may not.
std::optional<std::string_view> seekValue(LineReader& lines, bool emptyIsValue) {
    while (!lines.atEnd()) {
        std::string_view line = lines.next();
        if (line.empty() ? emptyIsValue : line.front() != ';') return line;
    }
    return std::nullopt;
}

bool splitPatterns(std::string_view line, Settings& out) {
    line = line.substr(0, patternLineMax);
    int count = 0;
    for (;;) {
        std::size_t comma = line.find(',');
        std::string_view piece = line.substr(0, comma);
        if (piece.empty() || piece.size() > BoundedString<5>::maxLength || count == maxPatterns)
            return false;
        out.patterns[++count] = piece;
        if (comma == std::string_view::npos) break;
        line.remove_prefix(comma + 1);
    }
    out.patternCount = static_cast<uint8_t>(count);
    return true;
}

} // namespace

bool parseSettings(std::string_view text, Settings& out) {
    LineReader lines(text);
    Settings read;

    auto program = seekValue(lines, false);
    if (!program) return false;
    read.archiverProgram = *program;
    lines.skip();

    read.archiverOptions = seekValue(lines, true).value_or("");
    lines.skip();

    auto patterns = seekValue(lines, false);
    if (!patterns || !splitPatterns(*patterns, read)) return false;
    lines.skip();

    read.archiverTail = seekValue(lines, true).value_or("");

    out = read;
    return true;
}

} // namespace bw

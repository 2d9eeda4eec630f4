/*
 * Reads the program's list output back into values, so that tests compare the text itself and not
 * its escaped form. linesOf cuts the output into lines without their ends, and each line then goes
 * to tsvFields or parseJsonObject. JsonReader accepts just the JSON the list needs: one flat
 * object of strings, whole numbers and arrays of strings, with no blanks between the parts. Input
 * that breaks the form they check for throws, which fails the test.
 */
#include "driver/list_reading.h"

#include "driver/list_line.h"
#include "platform/cp437.h"

#include <stdexcept>

namespace bw::test {

std::vector<std::string> tsvFields(const std::string& line) {
    // Starts with one empty field, so an empty line gives one field and "a" followed by a tab
    // gives "a" and "".
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            // Steps past the escaped character, so the second of two backslashes cannot start
            // another escape. A backslash at the very end has nothing to step to and is refused by
            // the branch below.
            char e = line[++i];
            fields.back() += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
            if (e != 't' && e != 'n' && e != 'r' && e != '\\')
                throw std::runtime_error("bad escape in " + line);
        } else if (c == '\n' || c == '\r' || c == '\\') {
            throw std::runtime_error("unescaped byte in " + line);
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

namespace {

class JsonReader {
  public:
    explicit JsonReader(const std::string& text) : s_(text) {}

    // Good for one call per reader, since i_ is not set back. A repeated key keeps its last value.
    JsonObject object() {
        JsonObject out;
        expect('{');
        if (peek() == '}') return ++i_, out;
        for (;;) {
            std::string key = string();
            expect(':');
            out[key] = value();
            if (peek() == ',') {
                ++i_;
                // Goes back to reading a key, so a comma right before the closing brace is
                // refused.
                continue;
            }
            expect('}');
            break;
        }
        if (i_ != s_.size()) fail("text after the object");
        return out;
    }

  private:
    [[noreturn]] void fail(const std::string& why) {
        throw std::runtime_error(why + " at " + std::to_string(i_) + " in " + s_);
    }
    // Gives '\0' at the end of the text, so callers can compare without checking the length and a
    // cut-off line fails in expect.
    char peek() { return i_ < s_.size() ? s_[i_] : '\0'; }
    void expect(char c) {
        if (peek() != c) fail(std::string("expected ") + c);
        ++i_;
    }

    // The first character decides the kind. A fraction such as 1.5 is read as 1, and the point
    // then fails where a comma or brace is due.
    JsonValue value() {
        if (peek() == '"') return string();
        if (peek() == '[') {
            ++i_;
            std::vector<std::string> items;
            if (peek() == ']') return ++i_, items;
            for (;;) {
                items.push_back(string());
                if (peek() != ',') break;
                ++i_;
            }
            expect(']');
            return items;
        }
        std::size_t start = i_;
        while (peek() == '-' || (peek() >= '0' && peek() <= '9')) ++i_;
        if (start == i_) fail("expected a value");
        return std::stoll(s_.substr(start, i_ - start));
    }

    unsigned hex4() {
        // Checked first because substr would quietly return fewer than four digits.
        if (i_ + 4 > s_.size()) fail("short \\u escape");
        unsigned v = static_cast<unsigned>(std::stoul(s_.substr(i_, 4), nullptr, 16));
        i_ += 4;
        return v;
    }

    std::string string() {
        expect('"');
        std::string out;
        for (;;) {
            if (i_ >= s_.size()) fail("unterminated string");
            // Unsigned, because as a negative char a UTF-8 byte such as 0xC3 would fall below 0x20
            // and be refused as a control byte.
            unsigned char c = static_cast<unsigned char>(s_[i_++]);
            if (c == '"') return out;
            if (c < 0x20) fail("raw control byte");
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            char e = peek();
            ++i_;
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                char32_t cp = hex4();
                if (cp >= 0xD800 && cp < 0xDC00) {
                    if (s_.compare(i_, 2, "\\u") != 0) fail("lone surrogate");
                    i_ += 2;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (hex4() - 0xDC00);
                }
                appendUtf8(out, cp);
                break;
            }
            default:
                fail("bad escape");
            }
        }
    }

    // A reference, not a copy: the text must outlive the reader. parseJsonObject keeps to this by
    // using the reader within one statement.
    const std::string& s_;
    std::size_t i_ = 0;
};

} // namespace

// Takes the line without its line end, which would count as text after the object.
JsonObject parseJsonObject(const std::string& line) {
    return JsonReader(line).object();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // Every line must end in '\n', the last one too; empty text gives no lines at all.
        if (end == std::string::npos) throw std::runtime_error("last line without its end");
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace bw::test

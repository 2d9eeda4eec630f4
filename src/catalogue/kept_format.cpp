#include "catalogue/kept_format.h"

#include <set>
#include <utility>

#include "platform/cp437.h"

namespace bw {

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::vector<std::string_view> splitTabs(std::string_view line) {
    std::vector<std::string_view> parts;
    for (;;) {
        auto tab = line.find('\t');
        parts.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return parts;
        line.remove_prefix(tab + 1);
    }
}

// 1 to 9999, no leading zero; 0 when the text is not one.
int occurrenceOf(std::string_view text) {
    if (text.empty() || text.size() > 4 || text[0] == '0') return 0;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

template <std::size_t Max> bool readField(std::string_view text, BoundedString<Max>& field) {
    std::string bytes;
    if (!unescapeKept(text, bytes, KeptText::field) || bytes.size() > Max) return false;
    field = bytes;
    return true;
}

bool isFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
}

bool parseEntry(std::string_view line, KeptDescription& entry) {
    auto parts = splitTabs(line);
    if (parts.size() != 6) return false;
    if (!unescapeKept(parts[0], entry.realName, KeptText::name) || !isFileName(entry.realName))
        return false;
    entry.occurrence = occurrenceOf(parts[1]);
    return entry.occurrence > 0 && readField(parts[2], entry.author) &&
           readField(parts[3], entry.style) && readField(parts[4], entry.comment) &&
           readField(parts[5], entry.date);
}

// A line of a file edited on DOS or Windows ends in a carriage return too; the program never
// writes one there.
std::string_view withoutReturn(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
}

bool isPlain(unsigned char b) {
    return b >= 0x20 && b <= 0x7E && b != '\\';
}

void appendHex(std::string& out, unsigned char b) {
    const char escaped[] = {'\\', 'x', hexDigits[b >> 4], hexDigits[b & 15]};
    out.append(escaped, 4);
}

// The length of a UTF-8 character at the start of `text` that a name may hold as it is (no
// control character), 0 when none starts there.
std::size_t nameCharacter(std::string_view text) {
    char32_t c = 0;
    std::size_t n = decodeUtf8(text, c);
    return n > 1 && c >= 0xA0 ? n : 0;
}

// Printable ASCII stays as it is and a backslash is doubled. A field's other bytes are their
// code page 437 glyphs in UTF-8 (zero, whose glyph is a blank, as \x00); a name's UTF-8
// characters stay as they are and its other bytes are \xHH.
void escapeInto(std::string& out, std::string_view bytes, KeptText kind) {
    std::size_t plain = 0; // start of the run not yet appended
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        if (isPlain(b)) continue;
        out.append(bytes.substr(plain, i - plain));
        if (b == '\\') {
            out += "\\\\";
        } else if (kind == KeptText::field && b != 0) {
            appendUtf8(out, cp437Glyph(b));
        } else if (std::size_t n = kind == KeptText::name ? nameCharacter(bytes.substr(i)) : 0) {
            out.append(bytes.substr(i, n));
            i += n - 1;
        } else {
            appendHex(out, b);
        }
        plain = i + 1;
    }
    out.append(bytes.substr(plain));
}

} // namespace

bool unescapeKept(std::string_view text, std::string& out, KeptText kind) {
    out.clear();
    out.reserve(text.size());
    while (!text.empty()) {
        auto b = static_cast<unsigned char>(text[0]);
        std::size_t plain = 0;
        while (plain < text.size() && isPlain(static_cast<unsigned char>(text[plain]))) ++plain;
        if (plain > 0) {
            out.append(text.substr(0, plain));
            text.remove_prefix(plain);
        } else if (text.starts_with("\\\\")) {
            out += '\\';
            text.remove_prefix(2);
        } else if (b == '\\') {
            int hi = text.size() >= 4 && text[1] == 'x' ? hexValue(text[2]) : -1;
            int lo = hi >= 0 ? hexValue(text[3]) : -1;
            if (lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            text.remove_prefix(4);
        } else if (b < 0x80) {
            return false; // a control byte
        } else if (kind == KeptText::name) {
            std::size_t n = nameCharacter(text);
            if (n == 0) return false;
            out.append(text.substr(0, n));
            text.remove_prefix(n);
        } else {
            // A glyph, as a letter typed on a Unicode keyboard, becomes its byte; zero stands
            // for a character code page 437 lacks and for broken UTF-8.
            char byte = 0;
            text.remove_prefix(cp437ByteAt(text, '\0', byte));
            if (byte == 0) return false;
            out += byte;
        }
    }
    return true;
}

std::string keptFileText(const std::string& directory,
                         const std::vector<KeptDescription>& entries) {
    std::string out(keptHeader);
    out.reserve(keptHeader.size() + directory.size() + entries.size() * 160);
    escapeInto(out, directory, KeptText::name);
    out += '\n';
    for (const auto& e : entries) {
        escapeInto(out, e.realName, KeptText::name);
        out += '\t';
        out += std::to_string(e.occurrence);
        for (std::string_view field :
             {e.author.view(), e.style.view(), e.comment.view(), e.date.view()}) {
            out += '\t';
            escapeInto(out, field, KeptText::field);
        }
        out += '\n';
    }
    return out;
}

bool parseKeptHeader(std::string_view text, std::string& directory) {
    const auto end = text.find('\n');
    std::string_view line = withoutReturn(text.substr(0, end));
    return end != std::string_view::npos && line.starts_with(keptHeader) &&
           unescapeKept(line.substr(keptHeader.size()), directory, KeptText::name);
}

ParsedKeptFile parseKeptFile(std::string_view text) {
    ParsedKeptFile parsed;
    std::set<std::pair<std::string, int>> seen;
    if (parseKeptHeader(text, parsed.directory)) {
        parsed.hasHeader = true;
        text.remove_prefix(text.find('\n') + 1);
    }
    while (!text.empty()) {
        auto end = text.find('\n');
        if (end == std::string_view::npos) {
            // A line without its line feed was cut short.
            ++parsed.badLines;
            break;
        }
        std::string_view line = withoutReturn(text.substr(0, end));
        text.remove_prefix(end + 1);
        KeptDescription entry;
        if (!parseEntry(line, entry) || !seen.emplace(entry.realName, entry.occurrence).second) {
            ++parsed.badLines;
            continue;
        }
        parsed.entries.push_back(std::move(entry));
    }
    return parsed;
}

} // namespace bw

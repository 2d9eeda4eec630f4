#include "catalogue/kept_format.h"

#include <set>
#include <utility>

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
    if (!unescapeKept(text, bytes) || bytes.size() > Max) return false;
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
    if (!unescapeKept(parts[0], entry.realName) || !isFileName(entry.realName)) return false;
    entry.occurrence = occurrenceOf(parts[1]);
    return entry.occurrence > 0 && readField(parts[2], entry.author) &&
           readField(parts[3], entry.style) && readField(parts[4], entry.comment) &&
           readField(parts[5], entry.date);
}

// Printable ASCII stays as it is, a backslash is doubled, every other byte is \xHH.
void escapeInto(std::string& out, std::string_view bytes) {
    std::size_t plain = 0; // start of the run not yet appended
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x20 && b <= 0x7E && b != '\\') continue;
        out.append(bytes.substr(plain, i - plain));
        plain = i + 1;
        if (b == '\\') {
            out += "\\\\";
        } else {
            const char escaped[] = {'\\', 'x', hexDigits[b >> 4], hexDigits[b & 15]};
            out.append(escaped, 4);
        }
    }
    out.append(bytes.substr(plain));
}

} // namespace

bool unescapeKept(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x20 || b > 0x7E) return false;
        if (b != '\\') {
            // The run up to the next escape in one go.
            std::size_t end = i + 1;
            while (end < text.size() && text[end] != '\\' &&
                   static_cast<unsigned char>(text[end]) >= 0x20 &&
                   static_cast<unsigned char>(text[end]) <= 0x7E)
                ++end;
            out.append(text.substr(i, end - i));
            i = end - 1;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\\';
            i += 1;
            continue;
        }
        if (i + 3 >= text.size()) return false;
        if (text[i + 1] != 'x') return false;
        int hi = hexValue(text[i + 2]), lo = hexValue(text[i + 3]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 3;
    }
    return true;
}

std::string keptFileText(const std::string& directory,
                         const std::vector<KeptDescription>& entries) {
    std::string out(keptHeader);
    out.reserve(keptHeader.size() + directory.size() + entries.size() * 160);
    escapeInto(out, directory);
    out += '\n';
    for (const auto& e : entries) {
        escapeInto(out, e.realName);
        out += '\t';
        out += std::to_string(e.occurrence);
        for (std::string_view field :
             {e.author.view(), e.style.view(), e.comment.view(), e.date.view()}) {
            out += '\t';
            escapeInto(out, field);
        }
        out += '\n';
    }
    return out;
}

bool parseKeptHeader(std::string_view text, std::string& directory) {
    std::string_view line = text.substr(0, text.find('\n'));
    return line.size() < text.size() && line.starts_with(keptHeader) &&
           unescapeKept(line.substr(keptHeader.size()), directory);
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
        std::string_view line = text.substr(0, end);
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

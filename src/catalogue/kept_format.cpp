#include "catalogue/kept_format.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>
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

// A file saved by an editor that marks UTF-8 starts with a byte order mark.
std::string_view withoutBom(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return text;
}

// Each whole line, without its line ending, to `take`, which says whether it was sound; an
// empty line is passed over. Answers the number of lines that were not (a last line without
// its line feed was cut short).
template <class Take> int eachLine(std::string_view text, Take take) {
    int bad = 0;
    while (!text.empty()) {
        auto end = text.find('\n');
        if (end == std::string_view::npos) return bad + 1;
        std::string_view line = withoutReturn(text.substr(0, end));
        text.remove_prefix(end + 1);
        if (!line.empty() && !take(line)) ++bad;
    }
    return bad;
}

uint64_t keyHash(const KeptDescription& e) {
    uint64_t h = 14695981039346656037ull; // 64-bit FNV-1a of the name, a tab and the count
    auto mix = [&h](unsigned char c) {
        h ^= c;
        h *= 1099511628211ull;
    };
    for (char c : e.realName) mix(static_cast<unsigned char>(c));
    mix('\t');
    for (char c : std::to_string(e.occurrence)) mix(static_cast<unsigned char>(c));
    return h;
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

void appendKeptHeader(std::string& out, const std::string& directory) {
    out += keptHeader;
    escapeInto(out, directory, KeptText::name);
    out += '\n';
}

void appendKeptLine(std::string& out, const KeptDescription& e) {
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

std::string keptFileText(const std::string& directory,
                         const std::vector<KeptDescription>& entries) {
    std::string out;
    out.reserve(keptHeader.size() + directory.size() + entries.size() * 160);
    appendKeptHeader(out, directory);
    for (const auto& e : entries) appendKeptLine(out, e);
    return out;
}

bool parseKeptHeader(std::string_view text, std::string& directory) {
    text = withoutBom(text);
    const auto end = text.find('\n');
    std::string_view line = withoutReturn(text.substr(0, end));
    return end != std::string_view::npos && line.starts_with(keptHeader) &&
           unescapeKept(line.substr(keptHeader.size()), directory, KeptText::name);
}

KeptScan scanKeptFile(std::string_view text, const std::function<void(KeptDescription&)>& each) {
    KeptScan scan;
    text = withoutBom(text);
    if (parseKeptHeader(text, scan.directory)) {
        scan.hasHeader = true;
        text.remove_prefix(text.find('\n') + 1);
    }
    // A name and occurrence twice is a damaged line. Only the keys' hashes are held, so that a
    // large file costs little more than its bytes; the second and later lines of a key go.
    std::vector<uint64_t> hashes;
    hashes.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    KeptDescription entry;
    eachLine(text, [&](std::string_view line) {
        if (parseEntry(line, entry)) hashes.push_back(keyHash(entry));
        return true;
    });
    std::sort(hashes.begin(), hashes.end());
    std::unordered_set<uint64_t> twice, met;
    for (std::size_t i = 1; i < hashes.size(); ++i)
        if (hashes[i] == hashes[i - 1]) twice.insert(hashes[i]);
    std::vector<uint64_t>().swap(hashes);
    scan.badLines = eachLine(text, [&](std::string_view line) {
        if (!parseEntry(line, entry)) return false;
        if (const uint64_t h = keyHash(entry); twice.contains(h) && !met.insert(h).second)
            return false;
        each(entry);
        return true;
    });
    return scan;
}

ParsedKeptFile parseKeptFile(std::string_view text) {
    ParsedKeptFile parsed;
    KeptScan scan =
        scanKeptFile(text, [&](KeptDescription& e) { parsed.entries.push_back(std::move(e)); });
    parsed.hasHeader = scan.hasHeader;
    parsed.directory = std::move(scan.directory);
    parsed.badLines = scan.badLines;
    return parsed;
}

} // namespace bw

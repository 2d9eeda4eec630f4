#include "driver/list_line.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "platform/cp437.h"

namespace bw {

namespace {

std::size_t validSequence(std::string_view s) {
    char32_t ignored;
    return decodeUtf8(s, ignored);
}

void appendTsv(std::string& out, std::string_view field) {
    std::size_t plain = 0; // the start of the bytes not yet copied
    for (std::size_t i = 0; i < field.size(); ++i) {
        char c = field[i];
        if (c != '\t' && c != '\n' && c != '\r' && c != '\\') continue;
        out.append(field.substr(plain, i - plain));
        out += '\\';
        out += c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : '\\';
        plain = i + 1;
    }
    out.append(field.substr(plain));
}

// On a terminal a name's control characters (C0, DEL and C1, raw or as UTF-8) would act on
// the terminal itself, so each of their bytes is written as \xHH there.
void appendTsvName(std::string& out, std::string_view name, bool onTerminal) {
    if (!onTerminal) return appendTsv(out, name);
    auto hex = [&](unsigned char b) {
        char esc[5];
        std::snprintf(esc, sizeof esc, "\\x%02X", b);
        out += esc;
    };
    while (!name.empty()) {
        auto b = static_cast<unsigned char>(name[0]);
        std::size_t n = validSequence(name);
        bool c1 = n == 2 && b == 0xC2 && static_cast<unsigned char>(name[1]) < 0xA0;
        bool control = n == 1 && (b < 0x20 || b == 0x7F) && b != '\t' && b != '\n' && b != '\r';
        if (c1 || control || (n == 0 && b >= 0x80 && b < 0xA0)) {
            for (std::size_t i = 0; i < std::max<std::size_t>(n, 1); ++i)
                hex(static_cast<unsigned char>(name[i]));
        } else {
            appendTsv(out, name.substr(0, std::max<std::size_t>(n, 1)));
        }
        name.remove_prefix(std::max<std::size_t>(n, 1));
    }
}

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    while (!text.empty()) {
        std::size_t n = validSequence(text);
        if (n == 0) {
            out += "\\uFFFD";
            text.remove_prefix(1);
            continue;
        }
        unsigned char c = static_cast<unsigned char>(text[0]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04X", c);
            out += esc;
        } else {
            out.append(text.substr(0, n));
        }
        text.remove_prefix(n);
    }
    out += '"';
}

void appendJsonKey(std::string& out, std::string_view key) {
    out += out.size() > 1 ? ",\"" : "\"";
    out += key;
    out += "\":";
}

} // namespace

std::string cp437Text(std::string_view bytes) {
    std::size_t end = bytes.find_last_not_of(' ');
    bytes = end == std::string_view::npos ? std::string_view{} : bytes.substr(0, end + 1);
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        // A run of printable ASCII is its own glyphs.
        auto plain =
            std::find_if(bytes.begin(), bytes.end(), [](char c) { return c < 0x20 || c >= 0x7F; });
        std::size_t n = static_cast<std::size_t>(plain - bytes.begin());
        out.append(bytes.substr(0, n));
        if (n == bytes.size()) break;
        appendUtf8(out, cp437Glyph(static_cast<uint8_t>(bytes[n])));
        bytes.remove_prefix(n + 1);
    }
    return out;
}

std::string tsvLine(const ListedModule& m, bool onTerminal) {
    std::string out;
    out.reserve(128 + 36 * m.songText.size()); // one allocation for most lines
    appendTsvName(out, m.realName, onTerminal);
    out += '\t';
    appendTsv(out, m.kind);
    out += '\t' + std::to_string(m.size) + '\t' + std::to_string(m.channels) + '\t';
    appendTsv(out, m.title);
    out += '\t';
    for (std::size_t i = 0; i < m.songText.size(); ++i) {
        if (i > 0) out += " | ";
        appendTsv(out, m.songText[i]);
    }
    out += '\n';
    return out;
}

std::string jsonLine(const ListedModule& m) {
    std::string out = "{";
    out.reserve(192 + 40 * m.songText.size()); // one allocation for most lines
    appendJsonKey(out, "name");
    appendJsonString(out, m.realName);
    appendJsonKey(out, "kind");
    appendJsonString(out, m.kind);
    appendJsonKey(out, "size");
    out += std::to_string(m.size);
    appendJsonKey(out, "channels");
    out += std::to_string(m.channels);
    appendJsonKey(out, "title");
    appendJsonString(out, m.title);
    appendJsonKey(out, "songText");
    out += '[';
    for (std::size_t i = 0; i < m.songText.size(); ++i) {
        if (i > 0) out += ',';
        appendJsonString(out, m.songText[i]);
    }
    out += ']';
    const std::pair<std::string_view, const std::string*> kept[] = {
        {"author", &m.author}, {"style", &m.style}, {"comment", &m.comment}, {"date", &m.date}};
    for (const auto& [key, value] : kept) {
        if (value->empty()) continue;
        appendJsonKey(out, key);
        appendJsonString(out, *value);
    }
    if (!m.member.empty()) {
        appendJsonKey(out, "member");
        appendJsonString(out, m.member);
    }
    if (m.diz) {
        appendJsonKey(out, "diz");
        out += '[';
        for (std::size_t i = 0; i < m.diz->size(); ++i) {
            if (i > 0) out += ',';
            appendJsonString(out, (*m.diz)[i]);
        }
        out += ']';
    }
    out += "}\n";
    return out;
}

} // namespace bw

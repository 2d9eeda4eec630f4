#include "driver/list_line.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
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

// A code page 437 byte as a line writes it: its glyph in UTF-8, after a backslash where the
// form escapes the byte. The bytes come first so that one copy of four takes them all.
struct GlyphBytes {
    char bytes[3] = {};
    uint8_t length = 0;
};
// The glyphs of one form, and the bytes it escapes, each in all eight bytes of a word.
struct GlyphTable {
    std::array<GlyphBytes, 256> glyphs;
    std::array<uint64_t, 2> escaped{};
};

constexpr uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;

GlyphTable glyphTable(std::string_view escaped) {
    GlyphTable table;
    for (int b = 0; b < 256; ++b) {
        std::string utf8;
        if (escaped.find(static_cast<char>(b)) != escaped.npos) utf8 += '\\';
        appendUtf8(utf8, cp437Glyph(static_cast<uint8_t>(b)));
        std::memcpy(table.glyphs[b].bytes, utf8.data(), utf8.size());
        table.glyphs[b].length = static_cast<uint8_t>(utf8.size());
    }
    for (std::size_t i = 0; i < table.escaped.size(); ++i)
        table.escaped[i] = ones * static_cast<uint8_t>(escaped[std::min(i, escaped.size() - 1)]);
    return table;
}

// Every byte below 0x20 has a glyph outside ASCII, so of the bytes a form escapes only these
// can reach it.
const GlyphTable tsvGlyphs = glyphTable("\\");
const GlyphTable jsonGlyphs = glyphTable("\\\"");

// Inlined where a line is made: each is called for every line of song text.
[[gnu::always_inline]] inline std::string_view withoutTrailingBlanks(std::string_view s) {
    constexpr uint64_t blanks = 0x2020202020202020;
    std::size_t n = s.size();
    if constexpr (std::endian::native == std::endian::little) {
        // Eight bytes at a time from the end: the last byte that is no blank is the highest
        // one of the word that differs from blanks. A line of song text is four words.
        if (n == BoundedString<32>::maxLength) {
            uint64_t words[4];
            std::memcpy(words, s.data(), sizeof words);
            for (std::size_t k = 4; k-- > 0;)
                if (uint64_t differs = words[k] ^ blanks)
                    return {s.data(), 8 * k + (63 - std::countl_zero(differs)) / 8 + 1};
            return {};
        }
        for (uint64_t word; n >= 8; n -= 8) {
            std::memcpy(&word, s.data() + n - 8, 8);
            if (uint64_t differs = word ^ blanks)
                return {s.data(), n - 8 + (63 - std::countl_zero(differs)) / 8 + 1};
        }
    }
    while (n > 0 && s[n - 1] == ' ') --n;
    return {s.data(), n};
}

// A glyph takes three bytes at most, and each is copied as four.
constexpr std::size_t roomFor(std::size_t bytes) {
    return 3 * bytes + 1;
}

// Whether each of the eight bytes of a word is its own glyph: printable ASCII that the form
// does not escape.
bool plainWord(uint64_t word, const GlyphTable& form) {
    auto anyZero = [](uint64_t w) { return (w - ones) & ~w & highs; };
    const uint64_t below = (word - ones * 0x20) & ~word & highs;
    return ((word & highs) | below | anyZero(word ^ (ones * 0x7F)) |
            anyZero(word ^ form.escaped[0]) | anyZero(word ^ form.escaped[1])) == 0;
}

// Code page 437 text as UTF-8 at `to`, each byte as its glyph, trailing blanks dropped; the
// end of what was written. `to` has roomFor(bytes.size()).
[[gnu::always_inline]] inline char* putCp437(char* to, std::string_view bytes,
                                             const GlyphTable& form) {
    bytes = withoutTrailingBlanks(bytes);
    auto put = [&](char c) {
        const GlyphBytes& g = form.glyphs[static_cast<unsigned char>(c)];
        std::memcpy(to, &g, 4);
        to += g.length;
    };
    std::size_t i = 0;
    // Most text is plain ASCII, copied eight bytes at a time.
    for (uint64_t word; i + 8 <= bytes.size(); i += 8) {
        std::memcpy(&word, bytes.data() + i, 8);
        if (plainWord(word, form)) {
            std::memcpy(to, &word, 8);
            to += 8;
            continue;
        }
        for (std::size_t k = i; k < i + 8; ++k) put(bytes[k]);
    }
    for (; i < bytes.size(); ++i) put(bytes[i]);
    return to;
}

char* putText(char* to, std::string_view text) {
    std::memcpy(to, text.data(), text.size());
    return to + text.size();
}

char* putNumber(char* to, int64_t n) {
    return std::to_chars(to, to + 20, n).ptr;
}

// Room for what the fields after the name take at most: the numbers, separators and quotes
// beside three bytes for each byte of text.
std::size_t fieldsRoom(const ListedModule& m) {
    return 2 * 20 + 64 + roomFor(m.kind.size() + m.title.size()) +
           m.songText.size() * (roomFor(BoundedString<32>::maxLength) + 3);
}

// Appends the fields that `put` writes, in room that is not filled in first: on the stack
// for any usual line.
template <typename Put> void appendFields(std::string& out, std::size_t room, Put put) {
    char scratch[16 * 1024];
    if (room <= sizeof scratch) {
        out.append(scratch, put(scratch));
        return;
    }
    auto bytes = std::make_unique_for_overwrite<char[]>(room);
    out.append(bytes.get(), put(bytes.get()));
}

void appendJsonText(std::string& out, std::string_view cp437) {
    appendFields(out, roomFor(cp437.size()) + 2, [&](char* to) {
        *to++ = '"';
        to = putCp437(to, cp437, jsonGlyphs);
        *to++ = '"';
        return to;
    });
}

} // namespace

void appendTsvLine(std::string& out, const ListedModule& m, bool onTerminal) {
    appendTsvName(out, m.realName, onTerminal);
    appendFields(out, fieldsRoom(m), [&](char* to) {
        *to++ = '\t';
        to = putCp437(to, m.kind, tsvGlyphs);
        *to++ = '\t';
        to = putNumber(to, m.size);
        *to++ = '\t';
        to = putNumber(to, m.channels);
        *to++ = '\t';
        to = putCp437(to, m.title, tsvGlyphs);
        *to++ = '\t';
        for (std::size_t i = 0; i < m.songText.size(); ++i) {
            if (i > 0) to = putText(to, " | ");
            to = putCp437(to, m.songText[i].view(), tsvGlyphs);
        }
        *to++ = '\n';
        return to;
    });
}

void appendTsvNameField(std::string& out, std::string_view name, bool onTerminal) {
    appendTsvName(out, name, onTerminal);
}

void appendTsvTextField(std::string& out, std::string_view cp437) {
    appendFields(out, roomFor(cp437.size()),
                 [&](char* to) { return putCp437(to, cp437, tsvGlyphs); });
}

void appendJsonNameField(std::string& out, std::string_view name) {
    appendJsonString(out, name);
}

void appendJsonTextField(std::string& out, std::string_view cp437) {
    appendJsonText(out, cp437);
}

std::string shownName(std::string_view name) {
    std::string shown;
    appendTsvName(shown, name, true);
    return shown;
}

void appendJsonLine(std::string& out, const ListedModule& m) {
    out += "{\"name\":";
    appendJsonString(out, m.realName);
    appendFields(out, fieldsRoom(m) + 3 * m.songText.size(), [&](char* to) {
        to = putText(to, ",\"kind\":\"");
        to = putCp437(to, m.kind, jsonGlyphs);
        to = putText(to, "\",\"size\":");
        to = putNumber(to, m.size);
        to = putText(to, ",\"channels\":");
        to = putNumber(to, m.channels);
        to = putText(to, ",\"title\":\"");
        to = putCp437(to, m.title, jsonGlyphs);
        to = putText(to, "\",\"songText\":[");
        for (std::size_t i = 0; i < m.songText.size(); ++i) {
            to = putText(to, i > 0 ? ",\"" : "\"");
            to = putCp437(to, m.songText[i].view(), jsonGlyphs);
            *to++ = '"';
        }
        *to++ = ']';
        return to;
    });
    auto key = [&](std::string_view name) {
        out += ",\"";
        out += name;
        out += "\":";
    };
    const std::pair<std::string_view, std::string_view> kept[] = {
        {"author", m.author}, {"style", m.style}, {"comment", m.comment}, {"date", m.date}};
    for (const auto& [name, value] : kept) {
        if (withoutTrailingBlanks(value).empty()) continue;
        key(name);
        appendJsonText(out, value);
    }
    if (!m.member.empty()) {
        key("member");
        appendJsonString(out, m.member);
    }
    if (m.diz) {
        key("diz");
        out += '[';
        std::string_view diz = *m.diz;
        for (bool first = true; !diz.empty(); first = false) {
            std::size_t end = diz.find('\n');
            std::string_view line = diz.substr(0, end);
            diz.remove_prefix(end == diz.npos ? diz.size() : end + 1);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (line == "\x1a" && diz.empty()) break;
            if (!first) out += ',';
            appendJsonText(out, line);
        }
        out += ']';
    }
    out += "}\n";
}

} // namespace bw

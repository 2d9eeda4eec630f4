#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace bw {

// Where a mouse report was, on the 80 by 25 screen (1-based), and what it was.
struct MouseReport {
    enum class Action : uint8_t { click, wheelUp, wheelDown };
    Action action = Action::click;
    int column = 0, row = 0;
    bool operator==(const MouseReport&) const = default;
};

// One thing the user did at the terminal. A key stroke is what the PC keyboard gives: one
// character byte, or 0 followed by the key's scan code. A paste carries its printable text as
// code page 437 bytes. A character that code page 437 has no byte for comes as noGlyph, so
// that a field can refuse it.
struct Stroke {
    enum class Kind : uint8_t { key, paste, mouse, noGlyph };
    Kind kind = Kind::key;
    std::vector<uint8_t> bytes;
    MouseReport mouse{};

    Stroke() = default;
    Stroke(std::initializer_list<uint8_t> keyBytes) : bytes(keyBytes) {}
    Stroke(std::vector<uint8_t> keyBytes) : bytes(std::move(keyBytes)) {}
    static Stroke pasted(std::vector<uint8_t> text) {
        Stroke s;
        s.kind = Kind::paste;
        s.bytes = std::move(text);
        return s;
    }
    static Stroke mouseReport(MouseReport m) {
        Stroke s;
        s.kind = Kind::mouse;
        s.mouse = m;
        return s;
    }
    static Stroke withoutGlyph() {
        Stroke s;
        s.kind = Kind::noGlyph;
        return s;
    }
    bool operator==(const Stroke&) const = default;
};

} // namespace bw

#include "platform/key_decoder.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "model/keys.h"
#include "platform/cp437.h"

namespace bw {

namespace {

constexpr uint8_t escByte = 27;
// A longer CSI is no key; it is still read to its final byte and dropped.
constexpr std::size_t longestSequence = 32;
// A paste hands its text over in pieces of about this size, so a huge one needs no memory.
constexpr std::size_t pastePiece = 4096;
constexpr std::string_view pasteStart = "\033[200~", pasteEnd = "\033[201~";

Stroke extended(uint8_t scanCode) {
    return {0, scanCode};
}

bool isLetter(uint8_t b) {
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}

// Continuation bytes that follow a UTF-8 lead byte; -1 for a byte no character starts with.
int utf8Length(uint8_t lead, char32_t& bits) {
    int more = lead >= 0xC2 && lead <= 0xDF   ? 1
               : lead >= 0xE0 && lead <= 0xEF ? 2
               : lead >= 0xF0 && lead <= 0xF4 ? 3
                                              : -1;
    if (more > 0) bits = lead & (0x3F >> more);
    return more;
}

// A typed character is its code page 437 byte, if it has one from 128 up; below that the bytes
// are control codes, which a typed character never becomes.
std::optional<uint8_t> letterByte(char32_t cp) {
    auto byte = cp437ByteOf(cp);
    if (byte && *byte >= 128) return byte;
    return std::nullopt;
}

// The printable text of a paste as code page 437 bytes: control bytes and characters without a
// byte are left out.
std::vector<uint8_t> pasteText(std::string_view raw) {
    std::vector<uint8_t> text;
    for (std::size_t i = 0; i < raw.size();) {
        auto b = static_cast<uint8_t>(raw[i++]);
        if (b < 0x80) {
            if (b >= 32 && b != 127) text.push_back(b);
            continue;
        }
        char32_t cp = 0;
        int more = utf8Length(b, cp);
        if (more < 0) continue;
        for (; more > 0 && i < raw.size(); --more, ++i) {
            auto c = static_cast<uint8_t>(raw[i]);
            if ((c & 0xC0) != 0x80) break;
            cp = cp << 6 | (c & 0x3F);
        }
        if (more == 0)
            if (auto byte = letterByte(cp)) text.push_back(*byte);
    }
    return text;
}

// How much of a paste's raw bytes can be handed over now: a trailing piece that may be the
// start of the end bracket or of a character stays for the next bytes.
std::size_t completePart(std::string_view raw) {
    std::size_t end = raw.size();
    std::size_t esc = raw.rfind('\033');
    if (esc != std::string_view::npos && pasteEnd.starts_with(raw.substr(esc))) end = esc;
    for (std::size_t back = 1; back <= 3 && back <= end; ++back) {
        auto b = static_cast<uint8_t>(raw[end - back]);
        if ((b & 0xC0) == 0x80) continue;
        char32_t bits = 0;
        if (b >= 0xC0 && utf8Length(b, bits) >= static_cast<int>(back)) end -= back;
        break;
    }
    return end;
}

std::optional<MouseReport> mouseAction(int button, int column, int row) {
    if (column < 1 || row < 1) return std::nullopt;
    switch (button) {
    case 0:
        return MouseReport{MouseReport::Action::click, column, row};
    case 64:
        return MouseReport{MouseReport::Action::wheelUp, column, row};
    case 65:
        return MouseReport{MouseReport::Action::wheelDown, column, row};
    default:
        return std::nullopt; // other buttons, releases, drags, modifiers
    }
}

// xterm's SGR form: CSI < button ; column ; row, M for a press, m for a release.
std::optional<MouseReport> sgrMouse(std::string_view s) {
    if (s.back() != 'M') return std::nullopt;
    s = s.substr(3, s.size() - 4);
    int values[3] = {};
    for (int& v : values) {
        auto [next, error] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (error != std::errc{}) return std::nullopt;
        s.remove_prefix(static_cast<std::size_t>(next - s.data()));
        if (&v != &values[2]) {
            if (s.empty() || s.front() != ';') return std::nullopt;
            s.remove_prefix(1);
        }
    }
    if (!s.empty()) return std::nullopt;
    return mouseAction(values[0], values[1], values[2]);
}

// The X10 form: CSI M and three bytes, each its value plus 32.
std::optional<MouseReport> x10Mouse(std::string_view s) {
    auto at = [&](std::size_t i) { return static_cast<int>(static_cast<uint8_t>(s[i])) - 32; };
    return mouseAction(at(3), at(4), at(5));
}

} // namespace

KeySequences standardSequences() {
    KeySequences k;
    const char* f1To4[] = {"P", "Q", "R", "S"};
    for (int i = 0; i < 4; ++i) {
        Stroke f = extended(static_cast<uint8_t>(scan::f1 + i));
        k[std::string("\033O") + f1To4[i]] = f;
        k["\033[" + std::to_string(11 + i) + "~"] = f;
        k[std::string("\033[[") + static_cast<char>('A' + i)] = f; // the Linux console
    }
    k["\033[[E"] = extended(scan::f5);
    const int f5To10[] = {15, 17, 18, 19, 20, 21};
    for (int i = 0; i < 6; ++i)
        k["\033[" + std::to_string(f5To10[i]) + "~"] = extended(static_cast<uint8_t>(scan::f5 + i));
    k["\033[23~"] = extended(scan::f11);
    k["\033[24~"] = extended(scan::f12);
    const struct {
        char final;
        uint8_t scanCode;
    } cursor[] = {{'A', scan::up},   {'B', scan::down}, {'C', scan::right},
                  {'D', scan::left}, {'H', scan::home}, {'F', scan::end}};
    for (const auto& c : cursor) {
        k[std::string("\033[") + c.final] = extended(c.scanCode);
        k[std::string("\033O") + c.final] = extended(c.scanCode);
    }
    for (const char* s : {"\033[1~", "\033[7~"}) k[s] = extended(scan::home);
    for (const char* s : {"\033[4~", "\033[8~"}) k[s] = extended(scan::end);
    k["\033[2~"] = extended(scan::ins);
    k["\033[3~"] = extended(scan::del);
    k["\033[5~"] = extended(scan::pgUp);
    k["\033[6~"] = extended(scan::pgDn);
    k["\033[5;5~"] = extended(scan::ctrlPgUp);
    k["\033[6;5~"] = extended(scan::ctrlPgDn);
    k["\033[Z"] = extended(scan::shiftTab);
    k["\033OM"] = {13}; // Enter on the keypad
    return k;
}

KeyDecoder::Waiting KeyDecoder::waiting() const {
    switch (state_) {
    case State::ground:
        return Waiting::nothing;
    case State::esc:
        return Waiting::esc;
    case State::paste:
        return Waiting::paste;
    default:
        return Waiting::sequence;
    }
}

void KeyDecoder::ground(uint8_t b, std::deque<Stroke>& out) {
    state_ = State::ground;
    if (b == escByte) {
        state_ = State::esc;
        sequence_.assign(1, '\033');
    } else if (b == 0) {
        out.push_back(extended(scan::ctrlAt));
    } else if (b == 127) {
        out.push_back({8}); // Backspace sent as DEL
    } else if (b < 0x80) {
        out.push_back({b});
    } else if ((moreBytes_ = utf8Length(b, codePoint_)) > 0) {
        state_ = State::utf8;
    } // any other byte is no character: dropped
}

void KeyDecoder::restart(uint8_t b, std::deque<Stroke>& out) {
    overlong_ = false;
    ground(b, out);
}

void KeyDecoder::feed(uint8_t b, std::deque<Stroke>& out) {
    switch (state_) {
    case State::ground:
        ground(b, out);
        return;
    case State::utf8:
        if ((b & 0xC0) != 0x80) return restart(b, out);
        codePoint_ = codePoint_ << 6 | (b & 0x3F);
        if (--moreBytes_ > 0) return;
        state_ = State::ground;
        if (auto byte = letterByte(codePoint_))
            out.push_back({*byte});
        else
            out.push_back(Stroke::withoutGlyph());
        return;
    case State::esc:
        if (b == '[' || b == 'O') {
            state_ = b == '[' ? State::csi : State::ss3;
            sequence_ += static_cast<char>(b);
        } else if (b == escByte) {
            // Esc and then a key that sends a sequence, as when both are typed at once.
            out.push_back({escByte});
        } else if (auto found = known_.find(sequence_ + static_cast<char>(b));
                   found != known_.end()) {
            state_ = State::ground; // such as Shift-Tab as Esc and Tab
            out.push_back(found->second);
        } else if (isLetter(b)) {
            state_ = State::ground;
            out.push_back(extended(scan::altLetters[(b | 0x20) - 'a']));
        } else if (b >= 0x80 && (moreBytes_ = utf8Length(b, codePoint_)) > 0) {
            state_ = State::altUtf8;
        } else {
            state_ = State::ground; // Alt and a key the table lacks
        }
        return;
    case State::csi:
        if (sequence_ == "\033[" && (b == '[' || b == 'M')) {
            state_ = b == '[' ? State::linuxKey : State::x10;
            moreBytes_ = 3;
            sequence_ += static_cast<char>(b);
        } else if (b >= 0x20 && b <= 0x3F) {
            if (sequence_.size() < longestSequence)
                sequence_ += static_cast<char>(b);
            else
                overlong_ = true;
        } else if (b >= 0x40 && b <= 0x7E) {
            sequence_ += static_cast<char>(b);
            finishSequence(out);
        } else {
            restart(b, out);
        }
        return;
    case State::ss3:
        if (b >= 0x20 && b <= 0x7E) {
            sequence_ += static_cast<char>(b);
            finishSequence(out);
        } else {
            restart(b, out);
        }
        return;
    case State::linuxKey:
        if (b < 0x40 || b > 0x7E) return restart(b, out);
        sequence_ += static_cast<char>(b);
        finishSequence(out);
        return;
    case State::x10:
        sequence_ += static_cast<char>(b);
        if (--moreBytes_ == 0) finishSequence(out);
        return;
    case State::altUtf8:
        if ((b & 0xC0) != 0x80) return restart(b, out);
        if (--moreBytes_ == 0) state_ = State::ground;
        return;
    case State::paste:
        pasted_ += static_cast<char>(b);
        pasteQuiet_ = false;
        if (pasted_.ends_with(pasteEnd)) {
            pasted_.resize(pasted_.size() - pasteEnd.size());
            finishPaste(out);
            state_ = State::ground;
        } else if (pasted_.size() >= pastePiece) {
            std::size_t part = completePart(pasted_);
            std::string rest = pasted_.substr(part);
            pasted_.resize(part);
            finishPaste(out);
            pasted_ = rest;
        }
        return;
    }
}

void KeyDecoder::finishSequence(std::deque<Stroke>& out) {
    state_ = State::ground;
    std::string s = std::move(sequence_);
    sequence_.clear();
    if (overlong_) {
        overlong_ = false;
        return;
    }
    if (s == pasteStart) {
        state_ = State::paste;
        pasted_.clear();
        pasteQuiet_ = false;
        return;
    }
    if (s.starts_with("\033[M") || s.starts_with("\033[<")) {
        auto mouse = s[2] == 'M' ? x10Mouse(s) : sgrMouse(s);
        if (mouse && mouse_) out.push_back(Stroke::mouseReport(*mouse));
        return;
    }
    auto found = known_.find(s);
    if (found != known_.end()) out.push_back(found->second);
}

void KeyDecoder::finishPaste(std::deque<Stroke>& out) {
    std::vector<uint8_t> text = pasteText(pasted_);
    pasted_.clear();
    if (!text.empty()) out.push_back(Stroke::pasted(std::move(text)));
}

void KeyDecoder::timeOut(std::deque<Stroke>& out) {
    switch (state_) {
    case State::ground:
        return;
    case State::esc:
        out.push_back({escByte});
        break;
    case State::paste:
        if (!pasteQuiet_) {
            // Show what came so far; the paste goes on until its end bracket.
            std::size_t part = completePart(pasted_);
            std::string rest = pasted_.substr(part);
            pasted_.resize(part);
            finishPaste(out);
            pasted_ = rest;
            pasteQuiet_ = true;
            return;
        }
        finishPaste(out); // the end bracket was lost: what came is still only text
        break;
    default:
        break; // a broken sequence is dropped
    }
    state_ = State::ground;
    overlong_ = false;
    sequence_.clear();
}

} // namespace bw

#include "platform/key_decoder.h"

#include <string_view>

#include "model/keys.h"
#include "platform/mouse_reports.h"
#include "platform/typed_text.h"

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

bool isContinuation(uint8_t b) {
    return (b & 0xC0) == 0x80;
}

bool isFinal(uint8_t b) {
    return b >= 0x40 && b <= 0x7E;
}

} // namespace

KeyDecoder::Waiting KeyDecoder::waiting() const {
    if (parser_ == &KeyDecoder::ground) return Waiting::nothing;
    if (parser_ == &KeyDecoder::esc) return Waiting::esc;
    if (parser_ == &KeyDecoder::paste) return Waiting::paste;
    return Waiting::sequence;
}

void KeyDecoder::enter(Parser parser, uint8_t byte) {
    parser_ = parser;
    sequence_ += static_cast<char>(byte);
}

void KeyDecoder::restart(uint8_t b, std::deque<Stroke>& out) {
    overlong_ = false;
    ground(b, out);
}

void KeyDecoder::ground(uint8_t b, std::deque<Stroke>& out) {
    parser_ = &KeyDecoder::ground;
    if (b == escByte) {
        sequence_.clear();
        enter(&KeyDecoder::esc, b);
    } else if (b == 0) {
        out.push_back(extended(scan::ctrlAt));
    } else if (b == 127) {
        out.push_back({8}); // Backspace sent as DEL
    } else if (b < 0x80) {
        out.push_back({b});
    } else if ((moreBytes_ = utf8Length(b, codePoint_)) > 0) {
        characterLength_ = moreBytes_ + 1;
        parser_ = &KeyDecoder::utf8;
    } // any other byte is no character: dropped
}

void KeyDecoder::utf8(uint8_t b, std::deque<Stroke>& out) {
    if (!isContinuation(b)) return restart(b, out);
    codePoint_ = codePoint_ << 6 | (b & 0x3F);
    if (--moreBytes_ > 0) return;
    parser_ = &KeyDecoder::ground;
    // An overlong form or a surrogate is no character, let alone a letter.
    if (!isUtf8Character(codePoint_, characterLength_)) return;
    if (auto byte = letterByte(codePoint_))
        out.push_back({*byte});
    else
        out.push_back(Stroke::withoutGlyph());
}

void KeyDecoder::esc(uint8_t b, std::deque<Stroke>& out) {
    parser_ = &KeyDecoder::ground;
    if (b == '[') {
        enter(&KeyDecoder::csi, b);
    } else if (b == 'O') {
        enter(&KeyDecoder::ss3, b);
    } else if (b == escByte) {
        // Esc and then a key that sends a sequence, as when both are typed at once.
        out.push_back({escByte});
        parser_ = &KeyDecoder::esc;
    } else if (auto found = known_.find(sequence_ + static_cast<char>(b)); found != known_.end()) {
        out.push_back(found->second); // such as Shift-Tab as Esc and Tab
    } else if (isLetter(b)) {
        out.push_back(extended(scan::altLetters[(b | 0x20) - 'a']));
    } else if (b >= 0x80 && (moreBytes_ = utf8Length(b, codePoint_)) > 0) {
        parser_ = &KeyDecoder::altUtf8;
    } // else Alt and a key the table lacks
}

// Alt and a national letter: no key of the table, read to its end and dropped.
void KeyDecoder::altUtf8(uint8_t b, std::deque<Stroke>& out) {
    if (!isContinuation(b)) return restart(b, out);
    if (--moreBytes_ == 0) parser_ = &KeyDecoder::ground;
}

void KeyDecoder::csi(uint8_t b, std::deque<Stroke>& out) {
    if (sequence_ == "\033[" && (b == '[' || b == 'M')) {
        moreBytes_ = 3;
        enter(b == '[' ? &KeyDecoder::linuxKey : &KeyDecoder::x10, b);
    } else if (b >= 0x20 && b <= 0x3F) {
        if (sequence_.size() < longestSequence)
            sequence_ += static_cast<char>(b);
        else
            overlong_ = true;
    } else if (isFinal(b)) {
        sequence_ += static_cast<char>(b);
        finishSequence(out);
    } else {
        restart(b, out);
    }
}

void KeyDecoder::ss3(uint8_t b, std::deque<Stroke>& out) {
    if (b < 0x20 || b > 0x7E) return restart(b, out);
    sequence_ += static_cast<char>(b);
    finishSequence(out);
}

// The Linux console's F1 to F5: CSI [ and a letter.
void KeyDecoder::linuxKey(uint8_t b, std::deque<Stroke>& out) {
    if (!isFinal(b)) return restart(b, out);
    sequence_ += static_cast<char>(b);
    finishSequence(out);
}

// CSI M and three bytes of any value: a button and two places.
void KeyDecoder::x10(uint8_t b, std::deque<Stroke>& out) {
    sequence_ += static_cast<char>(b);
    if (--moreBytes_ == 0) finishSequence(out);
}

void KeyDecoder::paste(uint8_t b, std::deque<Stroke>& out) {
    pasted_ += static_cast<char>(b);
    pasteQuiet_ = false;
    if (pasted_.ends_with(pasteEnd)) {
        pasted_.resize(pasted_.size() - pasteEnd.size());
        finishPaste(out);
        parser_ = &KeyDecoder::ground;
    } else if (pasted_.size() >= pastePiece) {
        handOverPaste(out);
    }
}

void KeyDecoder::finishSequence(std::deque<Stroke>& out) {
    parser_ = &KeyDecoder::ground;
    std::string s = std::move(sequence_);
    sequence_.clear();
    if (overlong_) {
        overlong_ = false;
        return;
    }
    if (s == pasteStart) {
        parser_ = &KeyDecoder::paste;
        pasted_.clear();
        pasteQuiet_ = false;
        return;
    }
    if (s.starts_with("\033[M") || s.starts_with("\033[<")) {
        auto mouse = mouseReportOf(s);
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

void KeyDecoder::handOverPaste(std::deque<Stroke>& out) {
    std::size_t part = completePart(pasted_, pasteEnd);
    std::string rest = pasted_.substr(part);
    pasted_.resize(part);
    finishPaste(out);
    pasted_ = std::move(rest);
}

void KeyDecoder::timeOut(std::deque<Stroke>& out) {
    switch (waiting()) {
    case Waiting::nothing:
        return;
    case Waiting::esc:
        out.push_back({escByte});
        break;
    case Waiting::paste:
        if (!pasteQuiet_) {
            // Show what came so far; the paste goes on until its end bracket.
            handOverPaste(out);
            pasteQuiet_ = true;
            return;
        }
        finishPaste(out); // the end bracket was lost: what came is still only text
        break;
    case Waiting::sequence:
        break; // a broken sequence is dropped
    }
    parser_ = &KeyDecoder::ground;
    overlong_ = false;
    sequence_.clear();
}

} // namespace bw

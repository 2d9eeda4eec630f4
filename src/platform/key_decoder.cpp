#include "platform/key_decoder.h"

#include <optional>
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

} // namespace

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
            handOverPaste(out);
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
    switch (state_) {
    case State::ground:
        return;
    case State::esc:
        out.push_back({escByte});
        break;
    case State::paste:
        if (!pasteQuiet_) {
            // Show what came so far; the paste goes on until its end bracket.
            handOverPaste(out);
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

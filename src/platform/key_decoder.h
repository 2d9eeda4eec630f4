#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>

#include "platform/key_sequences.h"
#include "platform/stroke.h"

namespace bw {

// Turns the bytes a terminal sends into strokes. Every sequence is taken whole: CSI up to its
// final byte, SS3 and its byte, Esc and one character (Alt), a mouse report, a bracketed
// paste; one it does not know is dropped whole and never becomes an Esc, a character or a key.
// Each kind of input has a parser of its own, and the parser for the next byte is the state.
class KeyDecoder {
  public:
    // What the decoder holds that the next byte may complete.
    enum class Waiting { nothing, esc, sequence, paste };

    // Without `mouse` a mouse report is dropped like any unknown sequence: reporting was not
    // asked for, so one that comes is left over from another program.
    explicit KeyDecoder(KeySequences known = standardSequences(), bool mouse = true)
        : known_(std::move(known)), mouse_(mouse) {}

    void feed(uint8_t byte, std::deque<Stroke>& out) { (this->*parser_)(byte, out); }
    // Nothing came within the wait for `waiting()`: a lone Esc is Esc, a broken sequence is
    // dropped, a paste hands over what it has (and ends after a second quiet wait).
    void timeOut(std::deque<Stroke>& out);
    Waiting waiting() const;

  private:
    using Parser = void (KeyDecoder::*)(uint8_t, std::deque<Stroke>&);

    // One parser per kind of input, each given the next byte.
    void ground(uint8_t byte, std::deque<Stroke>& out);
    void utf8(uint8_t byte, std::deque<Stroke>& out);
    void esc(uint8_t byte, std::deque<Stroke>& out);
    void altUtf8(uint8_t byte, std::deque<Stroke>& out);
    void csi(uint8_t byte, std::deque<Stroke>& out);
    void ss3(uint8_t byte, std::deque<Stroke>& out);
    void linuxKey(uint8_t byte, std::deque<Stroke>& out);
    void x10(uint8_t byte, std::deque<Stroke>& out);
    void paste(uint8_t byte, std::deque<Stroke>& out);

    void enter(Parser parser, uint8_t byte);
    void finishSequence(std::deque<Stroke>& out);
    void finishPaste(std::deque<Stroke>& out);
    // Hands over the text so far, less a tail that the next bytes may complete.
    void handOverPaste(std::deque<Stroke>& out);
    void restart(uint8_t byte, std::deque<Stroke>& out);

    KeySequences known_;
    bool mouse_ = true;
    Parser parser_ = &KeyDecoder::ground;
    std::string sequence_;  // the sequence so far, Esc included
    bool overlong_ = false; // too long to be a key
    char32_t codePoint_ = 0;
    int moreBytes_ = 0;       // bytes of a character or a mouse report still to come
    int characterLength_ = 0; // all the bytes of the character being read
    std::string pasted_;      // raw bytes of the paste so far
    bool pasteQuiet_ = false; // a wait passed with nothing new in the paste
};

} // namespace bw

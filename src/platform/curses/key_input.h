#pragma once

#include <cstdio>
#include <string>

#include "platform/key_decoder.h"

namespace bw {

// The input side of the terminal: which sequences its keys send, and the modes (keypad, mouse,
// bracketed paste) that are on while the program has it.
struct InputModes {
    std::string on, off;
};

// Everything the terminal description names for the keys of the table, over the standard
// forms; for the terminal the library has just been given.
KeySequences terminalKeySequences();

// Mouse reporting is asked for where the terminal reports the mouse (kmous), unless
// BLURBWRIGHT_MOUSE=0 leaves the mouse to the terminal.
bool wantsMouse();

// The modes for the terminal the library has. `off` also ends modes a child program may have
// left on, so that none of their reports can type into a field.
InputModes inputModes(bool mouse);

// Sends modes to the terminal at once; the library's own output goes through its buffer, so
// this comes before it or after it has been flushed.
void writeModes(std::FILE* terminal, const std::string& modes);

// How long the rest of a sequence may take once `[` or `O` has followed an Esc, and the quiet
// that ends a paste whose end bracket was lost (twice this).
constexpr int sequenceGapMs = 500, pasteGapMs = 1000;

// How long a lone Esc waits for a byte that would make it a key: ESCDELAY in milliseconds, the
// terminal library's convention, or long enough for the bytes of one key over a slow link.
constexpr int defaultEscDelayMs = 100;
int escDelayMs();

// How long to wait for the next byte: the Esc delay after an Esc, the gaps above inside a
// sequence or a paste, else `idleMs`.
int decoderWaitMs(const KeyDecoder& decoder, int escDelay, int idleMs);

} // namespace bw

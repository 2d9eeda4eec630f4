/*
 * Works out, from the terminal description and the environment, which bytes keys arrive as, which
 * input modes to ask for and how long to wait for the next byte. The key table, the mouse check
 * and the mode strings all query the library's current terminal, so one has to be set up first.
 * inputModes only builds the strings; writeModes sends them, past the library's buffer.
 */
#include "platform/curses/key_input.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <curses.h>

#include "model/keys.h"

namespace bw {

void writeModes(std::FILE* terminal, const std::string& modes) {
    std::fputs(modes.c_str(), terminal);
    std::fflush(terminal);
}

int escDelayMs() {
    const char* setting = std::getenv("ESCDELAY");
    if (setting == nullptr || *setting == 0) return defaultEscDelayMs;
    char* end = nullptr;
    long ms = std::strtol(setting, &end, 10);
    // The whole value has to be a number from 0 up: "50x" and "-1" give the default, while "20000"
    // is cut to 10000, which also keeps the cast within an int.
    if (*end != 0 || ms < 0) return defaultEscDelayMs;
    return static_cast<int>(std::min(ms, 10000L));
}

int decoderWaitMs(const KeyDecoder& decoder, int escDelay, int idleMs) {
    switch (decoder.waiting()) {
    case KeyDecoder::Waiting::nothing:
        return idleMs;
    case KeyDecoder::Waiting::esc:
        return escDelay;
    case KeyDecoder::Waiting::sequence:
        return sequenceGapMs;
    case KeyDecoder::Waiting::paste:
        return pasteGapMs;
    }
    return idleMs;
}

namespace {

// Every mouse mode a program may switch on, and bracketed paste.
constexpr const char* allMouseOff = "\033[?1000l\033[?1002l\033[?1003l\033[?1005l\033[?1006l"
                                    "\033[?1015l";
constexpr const char* mouseOn = "\033[?1000h\033[?1006h";
constexpr const char* pasteOn = "\033[?2004h";
constexpr const char* pasteOff = "\033[?2004l";

const char* capability(const char* name) {
    char* s = tigetstr(name);
    // tigetstr answers -1 for a name that is no string capability and null for one the terminal
    // lacks; both, and an empty string, count as absent.
    if (s == nullptr || s == reinterpret_cast<char*>(-1) || *s == 0) return nullptr;
    return s;
}

} // namespace

KeySequences terminalKeySequences() {
    KeySequences known = standardSequences();
    auto add = [&](const char* name, Stroke stroke) {
        // The terminal's own sequence replaces a standard one with the same bytes. One that does
        // not begin with Esc is skipped, so a plain byte keeps its ordinary meaning.
        if (const char* s = capability(name); s != nullptr && s[0] == '\033') known[s] = stroke;
    };
    for (int f = 1; f <= 10; ++f)
        add(("kf" + std::to_string(f)).c_str(), {0, static_cast<uint8_t>(scan::f1 + f - 1)});
    add("kf11", {0, scan::f11});
    add("kf12", {0, scan::f12});
    add("kcuu1", {0, scan::up});
    add("kcud1", {0, scan::down});
    add("kcub1", {0, scan::left});
    add("kcuf1", {0, scan::right});
    add("khome", {0, scan::home});
    add("ka1", {0, scan::home});
    add("kend", {0, scan::end});
    add("kc1", {0, scan::end});
    add("kpp", {0, scan::pgUp});
    add("ka3", {0, scan::pgUp});
    add("knp", {0, scan::pgDn});
    add("kc3", {0, scan::pgDn});
    add("kich1", {0, scan::ins});
    add("kdch1", {0, scan::del});
    add("kPRV5", {0, scan::ctrlPgUp});
    add("kNXT5", {0, scan::ctrlPgDn});
    add("kcbt", {0, scan::shiftTab});
    add("kent", {13});
    return known;
}

bool wantsMouse() {
    const char* setting = std::getenv("BLURBWRIGHT_MOUSE");
    if (setting != nullptr && std::strcmp(setting, "0") == 0) return false;
    return capability("kmous") != nullptr;
}

InputModes inputModes(bool mouse) {
    InputModes m;
    const char* keypadOn = capability("smkx");
    const char* keypadOff = capability("rmkx");
    m.off = std::string(keypadOff ? keypadOff : "") + allMouseOff + pasteOff;
    // The switching off comes first: after the switching on it would cancel the modes just asked
    // for.
    m.on = m.off + (keypadOn ? keypadOn : "") + (mouse ? mouseOn : "") + pasteOn;
    return m;
}

} // namespace bw

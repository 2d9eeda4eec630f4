#include "platform/key_sequences.h"

#include "model/keys.h"

namespace bw {

namespace {

Stroke extended(uint8_t scanCode) {
    return {0, scanCode};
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

} // namespace bw

#include "platform/key_sequences.h"

#include "model/keys.h"

namespace bw {

namespace {

Stroke extended(uint8_t scanCode) {
    return {0, scanCode};
}

// The modifier parameter of CSI n ; m ~ for Ctrl.
constexpr int ctrlModifier = 5;

// The keys that send CSI n ~, and the key that Ctrl and it make, where the PC has one.
struct TildeKey {
    int number;
    uint8_t plain, withCtrl = 0;
};
constexpr TildeKey tildeKeys[] = {
    {1, scan::home},
    {2, scan::ins},
    {3, scan::del},
    {4, scan::end},
    {5, scan::pgUp, scan::ctrlPgUp},
    {6, scan::pgDn, scan::ctrlPgDn},
    {7, scan::home},
    {8, scan::end},
    {11, scan::f1},
    {12, scan::f2},
    {13, scan::f3},
    {14, scan::f4},
    {15, scan::f5},
    {17, scan::f6},
    {18, scan::f7},
    {19, scan::f8},
    {20, scan::f9},
    {21, scan::f10},
    {23, scan::f11},
    {24, scan::f12},
};

// The keys that send CSI and a letter, and SS3 and the same letter.
constexpr struct {
    char final;
    uint8_t scanCode;
} letterKeys[] = {{'A', scan::up},   {'B', scan::down}, {'C', scan::right},
                  {'D', scan::left}, {'H', scan::home}, {'F', scan::end}};

} // namespace

KeySequences standardSequences() {
    KeySequences k;
    for (const TildeKey& t : tildeKeys) {
        const std::string number = "\033[" + std::to_string(t.number);
        k[number + "~"] = extended(t.plain);
        if (t.withCtrl != 0)
            k[number + ";" + std::to_string(ctrlModifier) + "~"] = extended(t.withCtrl);
    }
    for (const auto& l : letterKeys) {
        k[std::string("\033[") + l.final] = extended(l.scanCode);
        k[std::string("\033O") + l.final] = extended(l.scanCode);
    }
    for (int i = 0; i < 4; ++i) // F1 to F4 as SS3
        k[std::string("\033O") + static_cast<char>('P' + i)] =
            extended(static_cast<uint8_t>(scan::f1 + i));
    for (int i = 0; i < 5; ++i) // F1 to F5 of the Linux console
        k[std::string("\033[[") + static_cast<char>('A' + i)] =
            extended(static_cast<uint8_t>(scan::f1 + i));
    k["\033[Z"] = extended(scan::shiftTab);
    k["\033OM"] = {13}; // Enter on the keypad
    return k;
}

} // namespace bw

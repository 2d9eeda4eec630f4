#include <gtest/gtest.h>

#include <curses.h>

#include "platform/key_decoder.h"

namespace bw {
namespace {

constexpr ExtendedKeyCodes codes{600, 601};

RawKey ch(uint32_t c) {
    return {false, c};
}
RawKey code(int k) {
    return {true, static_cast<uint32_t>(k)};
}

TEST(DecodeKey, GivesThePcStroke) {
    const struct {
        const char* what;
        RawKey key;
        Stroke stroke;
    } cases[] = {
        {"a", ch('a'), {'a'}},
        {"A", ch('A'), {'A'}},
        {"~", ch('~'), {'~'}},
        {"Ctrl-A", ch(1), {1}},
        {"Ctrl-S", ch(19), {19}},
        {"Ctrl-C", ch(3), {3}},
        {"Tab", ch(9), {9}},
        {"Enter", ch(13), {13}},
        {"keypad Enter", code(KEY_ENTER), {13}},
        {"Backspace as ^H", ch(8), {8}},
        {"Backspace as DEL", ch(127), {8}},
        {"Backspace key", code(KEY_BACKSPACE), {8}},
        {"F1", code(KEY_F(1)), {0, 59}},
        {"F10", code(KEY_F(10)), {0, 68}},
        {"Home", code(KEY_HOME), {0, 71}},
        {"keypad Home", code(KEY_A1), {0, 71}},
        {"Up", code(KEY_UP), {0, 72}},
        {"PgUp", code(KEY_PPAGE), {0, 73}},
        {"Left", code(KEY_LEFT), {0, 75}},
        {"Right", code(KEY_RIGHT), {0, 77}},
        {"End", code(KEY_END), {0, 79}},
        {"keypad End", code(KEY_C1), {0, 79}},
        {"Down", code(KEY_DOWN), {0, 80}},
        {"PgDn", code(KEY_NPAGE), {0, 81}},
        {"Ins", code(KEY_IC), {0, 82}},
        {"Del", code(KEY_DC), {0, 83}},
        {"Ctrl-PgUp", code(600), {0, 132}},
        {"Ctrl-PgDn", code(601), {0, 118}},
        {"e acute as its cp437 byte", ch(U'é'), {0x82}},
        {"double line as its cp437 byte", ch(U'═'), {0xCD}},
        {"no cp437 glyph", ch(U'€'), {}},
        {"unknown key", code(KEY_MOUSE), {}},
        {"resize is no stroke", code(KEY_RESIZE), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decodeKey(c.key, codes), c.stroke);
    }
}

TEST(DecodeKey, ExtendedCodesNotFoundMatchNothing) {
    EXPECT_EQ(decodeKey(code(KEY_F(5)), ExtendedKeyCodes{}), (Stroke{0, 63}));
}

TEST(DecodeAlt, LettersInEitherCaseGiveAltScanCodes) {
    const struct {
        RawKey next;
        std::optional<Stroke> stroke;
    } cases[] = {
        {ch('h'), Stroke{0, 35}}, {ch('H'), Stroke{0, 35}},     {ch('q'), Stroke{0, 16}},
        {ch('m'), Stroke{0, 50}}, {ch('a'), Stroke{0, 30}},     {ch('1'), std::nullopt},
        {ch(27), std::nullopt},   {code(KEY_UP), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next.value);
        EXPECT_EQ(decodeAlt(c.next), c.stroke);
    }
}

} // namespace
} // namespace bw

/*
 * Feeds terminal input byte by byte to a KeyDecoder and compares the strokes it appends to a queue
 * with the expected ones. Most tests are tables run through decode, which ends with one quiet
 * wait; the last ones hold a decoder themselves, to place waits in the middle of a sequence or
 * paste. What came earlier decides what a byte means, so many rows end in an x or a known key to
 * show that the decoder is back at rest.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/keys.h"
#include "platform/key_decoder.h"
#include "support/stroke_print.h"

namespace bw {
namespace {

using Strokes = std::deque<Stroke>;

// A key without a character has 0 as its character and is told by its scan code, while a typed one
// is written {'x'}. So ext(3) and {3} are different strokes.
Stroke ext(uint8_t scanCode) {
    return {0, scanCode};
}
Stroke pasted(std::string_view text) {
    // The text is given in code page 437 bytes, as the decoder delivers it, not in the UTF-8 that
    // the terminal sends.
    return Stroke::pasted({text.begin(), text.end()});
}
Stroke mouse(MouseReport::Action a, int column, int row) {
    // Column and row count from 1, as they do in the terminal's own reports.
    return Stroke::mouseReport({a, column, row});
}
constexpr auto click = MouseReport::Action::click, wheelUp = MouseReport::Action::wheelUp,
               wheelDown = MouseReport::Action::wheelDown;

// The strokes of `bytes` fed in one go, then a quiet wait.
Strokes decode(std::string_view bytes, KeyDecoder decoder = KeyDecoder{}) {
    Strokes out;
    // The cast matters where char is signed: bytes from 0x80 up would be negative without it.
    for (char c : bytes) decoder.feed(static_cast<uint8_t>(c), out);
    // Without this wait a lone Esc would stay pending, since it could still begin a sequence.
    decoder.timeOut(out);
    return out;
}

struct DecodeCase {
    const char* what;
    // A std::string rather than a C string, so that a row can hold a NUL byte.
    std::string bytes;
    Strokes strokes;
};

void expectDecoded(const std::vector<DecodeCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decode(c.bytes), c.strokes);
    }
}

// The numbers of the function keys have gaps: F5 is 15 but F6 is 17. In "5;5~" the first 5 is PgUp
// and the second is xterm's modifier for Ctrl.
TEST(KeyDecoder, KnowsTheVt220AndXtermFormsOfEveryKey) {
    expectDecoded({
        {"PgUp", "\033[5~", {ext(scan::pgUp)}},
        {"PgDn", "\033[6~", {ext(scan::pgDn)}},
        {"Ins", "\033[2~", {ext(scan::ins)}},
        {"Del", "\033[3~", {ext(scan::del)}},
        {"F1 to F4 as SS3", "\033OP\033OQ\033OR\033OS", {ext(59), ext(60), ext(61), ext(62)}},
        {"F1 on the Linux console", "\033[[A", {ext(scan::f1)}},
        {"F5 to F10",
         "\033[15~\033[17~\033[18~\033[19~\033[20~\033[21~",
         {ext(63), ext(64), ext(65), ext(66), ext(67), ext(68)}},
        {"arrows as CSI",
         "\033[A\033[B\033[C\033[D",
         {ext(scan::up), ext(scan::down), ext(scan::right), ext(scan::left)}},
        {"arrows as SS3",
         "\033OA\033OB\033OC\033OD",
         {ext(scan::up), ext(scan::down), ext(scan::right), ext(scan::left)}},
        {"every Home", "\033[H\033OH\033[1~\033[7~", Strokes(4, ext(scan::home))},
        {"every End", "\033[F\033OF\033[4~\033[8~", Strokes(4, ext(scan::end))},
        {"Ctrl-PgUp and Ctrl-PgDn",
         "\033[5;5~\033[6;5~",
         {ext(scan::ctrlPgUp), ext(scan::ctrlPgDn)}},
    });
}

// Dropping too little would type the tail of a sequence, and dropping too much would eat the x. An
// Esc inside an unfinished CSI gives that one up and starts anew, so the Up after 40 digits still
// counts. A broken UTF-8 start such as C3 must not take the x with it.
TEST(KeyDecoder, DropsWhatItDoesNotKnowWholeAndGoesOnAfterIt) {
    // Each is followed by an x, which must come through alone.
    expectDecoded({
        {"F13 of a VT220", "\033[25~x", {{'x'}}},
        {"Ctrl-F1 of xterm", "\033[1;5Px", {{'x'}}},
        {"a device attributes answer", "\033[?62;1;6cx", {{'x'}}},
        {"an unknown SS3", "\033Oxx", {{'x'}}},
        {"an SS3 is one byte long", "\033O5x", {{'x'}}},
        {"a CSI of many parameters", "\033[" + std::string(60, '1') + "~x", {{'x'}}},
        {"Alt and a digit", "\0331x", {{'x'}}},
        {"Alt and Backspace", "\033\177x", {{'x'}}},
        {"Alt and a national letter", "\033\xC3\xA4x", {{'x'}}},
        {"a paste's end outside a paste", "\033[201~x", {{'x'}}},
        {"a byte no character starts with", "\xFFx", {{'x'}}},
        {"a lone continuation byte", "\x80x", {{'x'}}},
        {"a character cut short", "\xC3x", {{'x'}}},
        {"an overlong form of a letter", "\xE0\x83\xA9\xF0\x80\x83\xA9x", {{'x'}}},
        {"a surrogate", "\xED\xA0\x80x", {{'x'}}},
        {"a CSI of 40 digits, then Up",
         "\033[" + std::string(40, '4') + "~\033[A",
         {ext(scan::up)}},
        {"a CSI of 40 digits cut short by Up",
         "\033[" + std::string(40, '4') + "\033[A",
         {ext(scan::up)}},
    });
}

// Esc followed by another Esc is a key of its own, and the second may still open a sequence. A DEL
// in the middle of a sequence ends it and still acts as Backspace. Characters that code page 437
// lacks are reported by a stroke of their own instead of vanishing.
TEST(KeyDecoder, EscAltNulAndTypedCharacters) {
    expectDecoded({
        {"Esc alone", "\033", {{27}}},
        {"Esc twice", "\033\033", {{27}, {27}}},
        {"Esc and an arrow at once", "\033\033OB", {{27}, ext(scan::down)}},
        {"Alt-H", "\033h", {ext(scan::altH)}},
        {"Alt-H with Shift", "\033H", {ext(scan::altH)}},
        {"Alt-P", "\033p", {ext(scan::altP)}},
        {"NUL is Ctrl-@ and never joins the next key", std::string("\0P", 2), {ext(3), {'P'}}},
        {"Backspace as DEL", "\177", {{8}}},
        {"Backspace as ^H", "\b", {{8}}},
        {"Backspace as DEL after Esc O", "\033O\177", {{8}}},
        {"control characters", "\001\t\r", {{1}, {9}, {13}}},
        {"letters as code page 437 bytes",
         "\xC3\xA4\xC3\xB6\xC3\xA9\xC3\x9F\xC3\x84\xC3\xB1",
         {{0x84}, {0x94}, {0x82}, {0xE1}, {0x8E}, {0xA4}}},
        {"no glyph in code page 437",
         "\xE2\x82\xAC\xE6\x97\xA5\xF0\x9F\x98\x80",
         {Stroke::withoutGlyph(), Stroke::withoutGlyph(), Stroke::withoutGlyph()}},
        {"a glyph of a control byte is no typed character",
         "\xE2\x98\xBA",
         {Stroke::withoutGlyph()}},
    });
}

TEST(KeyDecoder, PasteIsOnlyItsPrintableText) {
    // Control bytes are left out singly, so a key sequence inside a paste loses its Esc but keeps
    // "[6~" as text. Of two Escs before the end bracket the first is dropped and the second still
    // opens the bracket. Characters without a glyph vanish here without a stroke.
    expectDecoded({
        {"Esc, Enter, Tab and a key sequence in a paste",
         "\033[200~a\033[6~b\rc\td\033\033[201~",
         {pasted("a[6~bcd")}},
        {"letters of a paste",
         "\033[200~J\xC3\xB6rg \xF0\x9F\x98\x80!\033[201~",
         {pasted("J\x94rg !")}},
        {"an empty paste", "\033[200~\033[201~", {}},
        {"an overlong form in a paste",
         "\033[200~a\xE0\x83\xA9"
         "b\033[201~",
         {pasted("ab")}},
        {"keys after a paste act again",
         "\033[200~x\033[201~\033[6~",
         {pasted("x"), ext(scan::pgDn)}},
    });
}

// A long paste comes in pieces that a field can take one at a time, none split inside a
// character, and together they are the whole of it.
TEST(KeyDecoder, ALongPasteArrivesInPiecesOfAtMost4096) {
    // The two-byte letter makes the raw text 10000 bytes long but still 5000 once decoded, so a
    // cut inside a letter would show as a wrong or missing 0x82.
    for (const std::string& character : {std::string("a"), std::string("\xC3\xA9")}) {
        std::string raw = "\033[200~";
        for (int i = 0; i < 5000; ++i) raw += character;
        raw += "\033[201~";
        std::vector<uint8_t> whole;
        const Strokes strokes = decode(raw);
        EXPECT_GE(strokes.size(), 2u);
        for (const Stroke& s : strokes) {
            ASSERT_EQ(s.kind, Stroke::Kind::paste);
            EXPECT_LE(s.bytes.size(), 4096u);
            whole.insert(whole.end(), s.bytes.begin(), s.bytes.end());
        }
        EXPECT_EQ(whole, std::vector<uint8_t>(5000, character == "a" ? 'a' : 0x82));
    }
}

// SGR reports tell press from release by the final M or m, and 32 added to the button means a
// drag. X10 reports add 32 to each value: '*' is 42, so column 10, and '(' is 40, so row 8; 0xe0
// and 0xff give 192 and 223.
TEST(KeyDecoder, MouseClicksAndWheelOnly) {
    expectDecoded({
        {"SGR press", "\033[<0;10;8M", {mouse(click, 10, 8)}},
        {"SGR release", "\033[<0;10;8mx", {{'x'}}},
        {"SGR wheel",
         "\033[<64;50;6M\033[<65;50;6M",
         {mouse(wheelUp, 50, 6), mouse(wheelDown, 50, 6)}},
        {"SGR drag", "\033[<32;11;8Mx", {{'x'}}},
        {"SGR right button", "\033[<2;10;8Mx", {{'x'}}},
        {"SGR broken", "\033[<0;10Mx", {{'x'}}},
        {"X10 press", "\033[M *(", {mouse(click, 10, 8)}},
        {"X10 release", "\033[M#*(x", {{'x'}}},
        {"X10 wheel", "\033[M`*(", {mouse(wheelUp, 10, 8)}},
        {"X10 right of column 95", "\033[M \xe0\xff", {mouse(click, 192, 223)}},
    });
}

// The three bytes after an X10 report's M must be swallowed even with the mouse off, or they would
// arrive as typed characters.
TEST(KeyDecoder, WithoutTheMouseAReportIsDroppedWhole) {
    KeyDecoder noMouse(standardSequences(), false);
    EXPECT_EQ(decode("\033[<0;10;8M\033[M *(x", noMouse), Strokes{{'x'}});
}

TEST(KeyDecoder, SequencesSplitAcrossReads) {
    KeyDecoder d;
    Strokes out;
    d.feed(27, out);
    // Esc alone has a state apart from a begun sequence, because a wait turns the first into a key
    // and discards the second.
    EXPECT_EQ(d.waiting(), KeyDecoder::Waiting::esc);
    d.feed('[', out);
    d.feed('6', out);
    EXPECT_EQ(d.waiting(), KeyDecoder::Waiting::sequence);
    EXPECT_TRUE(out.empty());
    d.feed('~', out);
    EXPECT_EQ(out, Strokes{ext(scan::pgDn)});
    EXPECT_EQ(d.waiting(), KeyDecoder::Waiting::nothing);

    // A sequence whose rest never comes is dropped, not typed.
    out.clear();
    d.feed(27, out);
    d.feed('[', out);
    d.timeOut(out);
    d.feed('x', out);
    EXPECT_EQ(out, Strokes{{'x'}});
}

TEST(KeyDecoder, SlowPasteStaysTextUntilItsEnd) {
    KeyDecoder d;
    Strokes out;
    auto feed = [&](std::string_view bytes) {
        for (char c : bytes) d.feed(static_cast<uint8_t>(c), out);
    };
    // What came is shown at a gap; the rest, an end bracket cut in two included, stays text.
    feed("\033[200~ab\xC3");
    // The wait hands over "ab" but keeps the C3, which the A4 of the next feed completes to 0x84.
    // The cut end bracket is kept over the second wait in the same way. Bytes arrived between
    // these waits, so they do not end the paste.
    d.timeOut(out);
    feed("\xA4\r\033[20");
    d.timeOut(out);
    feed("1~\033[6~");
    EXPECT_EQ(out, (Strokes{pasted("ab"), pasted("\x84"), ext(scan::pgDn)}));

    // A paste whose end bracket was lost ends after two quiet waits, as text.
    out.clear();
    feed("\033[200~q");
    // The first wait delivers the q; the second, with nothing in between, closes the paste, so the
    // bytes that follow are a key again.
    d.timeOut(out);
    d.timeOut(out);
    feed("\033[6~");
    EXPECT_EQ(out, (Strokes{pasted("q"), ext(scan::pgDn)}));
}

TEST(KeyDecoder, AHugePasteComesInPiecesOfText) {
    std::string text(10000, 'a');
    Strokes out = decode("\033[200~" + text + "\r\033[201~");
    std::string all;
    for (const Stroke& s : out) {
        EXPECT_EQ(s.kind, Stroke::Kind::paste);
        all.append(s.bytes.begin(), s.bytes.end());
    }
    // Only the joined text is compared, as the sizes of the pieces are not fixed here; the
    // carriage return before the end bracket must be gone.
    EXPECT_EQ(all, text);
}

} // namespace
} // namespace bw

/*
 * Builds one small module per format in memory, byte by byte, together with the title, channel
 * count and song text expected of it. The loops that write name records also push the expected
 * line and the file length that reveals it, so lines and linesFrom stay paired by index. Filler
 * next to a name or past a count turns up in the text if a reader goes too far. The XM pieces
 * append at the current end, so they must be called in file order.
 */
#include "modules/module_fixtures.h"

namespace bw::test {

namespace {

std::string numbered(std::string_view text, int n) {
    return std::string(text) + (n < 10 ? "0" : "") + std::to_string(n);
}

// Leaves bytes, lines and linesFrom for the caller to fill. channelsFrom is one past the offset of
// the byte that settles the count, and 0 where the count needs no byte at all.
ModuleFixture fixture(std::string ext, std::string title, uint8_t channels,
                      std::size_t channelsFrom, std::size_t titleOffset) {
    ModuleFixture f;
    f.ext = std::move(ext);
    f.title = std::move(title);
    f.channels = channels;
    f.channelsFrom = channelsFrom;
    f.titleOffset = titleOffset;
    return f;
}

} // namespace

// The resize pads and cuts alike: a 20-byte name gains 12 blanks, and text over 32 characters
// loses its end.
std::string shown(std::string_view text) {
    std::string s(text);
    s.resize(32, ' ');
    return s;
}

ModuleFixture modFixture() {
    ModuleFixture f = fixture("MOD", shown(marked("Neon Harbour", 20)), 4, 1081, 0);
    f.bytes.put(0, marked("Neon Harbour", 20));
    for (int i = 0; i < 31; ++i) {
        // The 31 records of 30 bytes run from 20 to 950. A line needs its whole record, so the
        // first shows from 50 bytes on.
        std::size_t at = 20 + 30 * i;
        std::string name = marked(numbered("mod sample ", i + 1), 22);
        f.bytes.put(at, name).put(at + 22, "LLFVSSRR"); // length, tune, volume, loop
        f.lines.push_back(shown(name));
        f.linesFrom.push_back(at + 30);
    }
    // addFill appends at the end, so it must follow the tag: the 1,024 bytes start at 1084.
    f.bytes.put(950, {1, 127}).put(1080, "M.K.").addFill(1024, 0);
    return f;
}

ModuleFixture s3mFixture() {
    ModuleFixture f = fixture("S3M", shown(marked("Drift Compiler", 28)), 8, 73, 0);
    Bytes& b = f.bytes;
    b.put(0, marked("Drift Compiler", 28)).put(28, {0x1A, 16});
    b.u16(32, 3).u16(34, 4).u16(36, 1).put(44, "SCRM").put(48, {64, 6, 125, 176});
    // The first 255 is at offset 72, so the count of 8 is settled once the file has 73 bytes.
    for (int c = 0; c < 32; ++c) b.put(64 + c, {static_cast<uint8_t>(c < 8 ? c : 255)});
    b.put(96, {0, 255, 255});                            // orders
    // The pointers count in units of 16 bytes: 7 * 16 = 112, 12 * 16 = 192, matching the 80-byte
    // steps of the loop.
    b.u16(99, 7).u16(101, 12).u16(103, 17).u16(105, 22); // instruments at 112, 192, ...
    for (int i = 0; i < 4; ++i) {
        std::size_t at = 112 + 80 * i;
        std::string name = marked(numbered("s3m instrument ", i + 1), 28);
        b.put(at, {1}).put(at + 1, "DRUMKIT" + std::to_string(i) + ".SMP").put(at + 48, name);
        b.put(at + 76, "SCRS");
        f.lines.push_back(shown(name));
        f.linesFrom.push_back(at + 80);
    }
    b.put(432 + 48, "not an instrument at all"); // past the count
    return f;
}

ModuleFixture stmFixture() {
    ModuleFixture f = fixture("STM", shown(marked("Amber Relay", 20)), 4, 0, 0);
    f.bytes.put(0, marked("Amber Relay", 20)).put(20, "!Scream!").put(28, {0x1A, 2, 2, 21, 96, 1});
    for (int i = 0; i < 31; ++i) {
        std::size_t at = 48 + 32 * i;
        std::string name = marked(numbered("stm inst ", i + 1), 12);
        f.bytes.put(at, name).fill(at + 12, 20, 'X');
        f.lines.push_back(shown(name));
        f.linesFrom.push_back(at + 32);
    }
    f.bytes.fill(1040, 128, 99).put(1040, {0});
    return f;
}

ModuleFixture six69Fixture() {
    ModuleFixture f = fixture("669", shown(marked("Glass Tidewater", 31)), 8, 0, 2);
    Bytes& b = f.bytes;
    b.put(0, {0x69, 0x66}).put(2, marked("Glass Tidewater", 31)).fill(33, 77, 'm');
    b.put(110, {5, 1, 0}).fill(113, 128, 0xFF).put(113, {0});
    for (int i = 0; i < 5; ++i) {
        // The tables from 113 take 128 + 256 bytes, which puts the first sample at 497; the five
        // records end at 622.
        std::size_t at = 497 + 25 * i;
        std::string name = marked("669 smp " + std::to_string(i + 1), 12);
        b.put(at, name).fill(at + 12, 13, 'X');
        f.lines.push_back(shown(name));
        f.linesFrom.push_back(at + 25);
    }
    b.put(622, "extra sample beyond count");
    return f;
}

ModuleFixture mtmFixture() {
    ModuleFixture f = fixture("MTM", shown(marked("Quartz Lantern", 20)), 6, 34, 4);
    Bytes& b = f.bytes;
    b.put(0, {'M', 'T', 'M', 0x10}).put(4, marked("Quartz Lantern", 20));
    b.u16(24, 2).put(26, {0, 0}).u16(28, 0).put(30, {31, 0, 64, 6});
    for (int i = 0; i < 31; ++i) {
        // A line here needs only its name, not the whole 37-byte record: the first shows from 88
        // bytes, though its record ends at 103.
        std::size_t at = 66 + 37 * i;
        std::string name = marked(numbered("mtm sample ", i + 1), 22);
        b.put(at, name).fill(at + 22, 15, 'X');
        f.lines.push_back(shown(name));
        f.linesFrom.push_back(at + 22);
    }
    b.addFill(128, 0);
    return f;
}

Bytes& addXmInstrument(Bytes& b, std::string_view name, uint32_t length) {
    std::size_t at = b.size();
    // The header size 263 is stored as the bytes 7, 1, 0, 0, which the XM search looks for. The
    // 40-byte sample header follows at 263, so the data starts at 303.
    b.u32(at, 263).put(at + 4, name).put(at + 26, {0}).u16(at + 27, 1).u32(at + 29, 40);
    b.u32(at + 263, length).put(at + 275, {64, 0, 0, 128}).put(at + 281, "sample");
    return b.fill(at + 303, length, 0x11);
}

Bytes& addXmEmptyInstrument(Bytes& b, std::string_view name) {
    std::size_t at = b.size();
    return b.u32(at, 33).put(at + 4, name).fill(at + 26, 7, 0);
}

Bytes xmHeader(uint16_t patterns, uint16_t instruments, uint16_t patternSize) {
    Bytes b;
    b.put(0, "Extended Module: ").put(37, {0x1A}).put(38, "Blurbwright tests").u16(58, 0x0104);
    b.u32(60, 276).u16(64, 1).u16(68, 4).u16(70, patterns).u16(72, instruments);
    // The header size of 276 counts from offset 60, hence 336. The resize must come before the
    // patterns, which append at the end.
    b.u16(74, 1).u16(76, 6).u16(78, 125).resize(336);
    for (int i = 0; i < patterns; ++i)
        b.addU32(9).add({0}).addU16(64).addU16(patternSize).addFill(patternSize, 0x80);
    return b;
}

ModuleFixture xmFixture() {
    ModuleFixture f = fixture("XM", shown(marked("Velvet Circuit", 20)), 12, 69, 17);
    Bytes& b = f.bytes;
    b = xmHeader(2, 3, 20);
    b.put(17, marked("Velvet Circuit", 20)).u16(68, 12);
    const std::string names[] = {marked("xm lead 1", 22), marked("xm empty 2", 22),
                                 marked("xm bass 3", 22)};
    for (int i = 0; i < 3; ++i) {
        // Taken before the append, while size() is still the instrument's start; its name ends 26
        // bytes in.
        f.linesFrom.push_back(b.size() + 26);
        if (i == 1)
            addXmEmptyInstrument(b, names[i]);
        else
            addXmInstrument(b, names[i], 100 - 60 * (i / 2));
        f.lines.push_back(shown(names[i]));
    }
    return f;
}

ModuleFixture ultFixture() {
    ModuleFixture f = fixture("ULT", shown(marked("Paper Satellites", 31)), 4, 498, 15);
    Bytes& b = f.bytes;
    b.put(0, "MAS_UTrack_V003").put(15, marked("Paper Satellites", 31) + "#").put(47, {0, 3});
    for (int i = 0; i < 3; ++i) {
        std::string name = marked("ult sample " + std::to_string(i + 1), 32);
        std::string rest = marked("SAMPLE" + std::to_string(i + 1) + ".WAV loop data", 32);
        b.put(49 + 64 * i, name).put(49 + 64 * i + 32, rest);
        f.lines.push_back(name);
        f.lines.push_back(rest);
        f.linesFrom.push_back(49 + 64 * i + 32);
        f.linesFrom.push_back(49 + 64 * i + 64);
    }
    // The padding from 242 ends at 497, where the count is stored less one: 3 stands for 4
    // channels.
    b.put(241, {0}).fill(242, 255, 255).put(497, {3, 0}).addFill(4, 8).addFill(64, 0);
    return f;
}

ModuleFixture farFixture() {
    ModuleFixture f = fixture("FAR", shown(marked("Harbour Lights", 32)), 5, 56, 4);
    Bytes& b = f.bytes;
    b.put(0, {'F', 'A', 'R', 0xFE}).put(4, marked("Harbour Lights", 32) + "OVERFLOW");
    // Five channels are on, and the 0 at offset 55 ends the count, so it takes 56 bytes to know
    // it.
    b.put(44, {0x0D, 0x0A, 0x1A}).u16(47, 98).put(49, {0x10}).fill(50, 5, 1).fill(55, 11, 0);
    b.addFill(48, 0);
    f.lines = {"     Farandole format", "      not supported", "    ( Sorry  Zeblin )"};
    f.linesFrom = {0, 0, 0};
    return f;
}

std::vector<ModuleFixture> everyKind() {
    return {modFixture(), s3mFixture(), stmFixture(), six69Fixture(),
            mtmFixture(), xmFixture(),  ultFixture(), farFixture()};
}

} // namespace bw::test

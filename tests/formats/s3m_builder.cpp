/*
 * Lays out S3M modules byte by byte: makeS3m turns a Song into a whole module, while s3mFixture
 * makes a small one along with the title, channels and lines expected of it. Both are registered
 * when `added` is initialised. makeS3m reserves the pointer list and instrument table first, then
 * fills them in as patterns and waves find their places at the end of the buffer.
 */
#include "formats/kind_builders.h"

// S3M: the demo's modules, as its tracker lays them out, and the test module.
namespace bw::tools {

std::string makeS3m(const Song& s) {
    ModuleBytes b;
    const std::size_t n = s.names.size(), patterns = static_cast<std::size_t>(s.patterns);
    b.text(0, s.title, 28).u8(28, 0x1A).u8(29, 16);
    b.u16(32, 2).u16(34, static_cast<uint16_t>(n)).u16(36, static_cast<uint16_t>(patterns));
    b.u16(40, 0x1320).u16(42, 2).put(44, "SCRM").u8(48, 64).u8(49, 6).u8(50, 125).u8(51, 0xB0);
    // Even channels count up from 0 and odd ones from 8, so eight channels give 0, 8, 1, 9, 2, 10,
    // 3, 11; 255 marks the rest unused.
    for (int c = 0; c < 32; ++c)
        b.u8(64 + c, c < s.channels ? static_cast<uint8_t>(c % 2 ? 8 + c / 2 : c / 2) : 255);
    b.u8(96, 0).u8(97, 255); // orders
    std::size_t pointers = 98;
    b.fill(pointers, 2 * (n + patterns), 0);
    std::size_t table = b.align(16);
    b.fill(table, 80 * n, 0);
    for (std::size_t p = 0; p < patterns; ++p) {
        std::size_t at = b.align(16);
        // Pointers count units of 16 bytes, hence the align; the pattern pointers come after the n
        // instrument pointers.
        b.u16(pointers + 2 * (n + p), static_cast<uint16_t>(at / 16));
        b.u16(at, 66).fill(at + 2, 64, 0); // 64 empty rows
    }
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t at = table + 80 * i;
        b.u16(pointers + 2 * i, static_cast<uint16_t>(at / 16));
        b.u8(at, 1).text(at + 1, numberedFileName("SMP", i, ".RAW"), 12);
        b.u32(at + 16, static_cast<uint32_t>(s.sampleBytes)).u8(at + 28, 64).u32(at + 32, 8363);
        b.text(at + 48, s.names[i], 28).put(at + 76, "SCRS");
        std::size_t data = b.align(16);
        // The place is split into a high byte and a low word: 0x123450 is unit 0x12345, stored as
        // 0x01 and 0x2345.
        b.u8(at + 13, static_cast<uint8_t>(data >> 20))
            .u16(at + 14, static_cast<uint16_t>(data >> 4));
        b.wave(data, s.sampleBytes);
    }
    return b.str();
}

} // namespace bw::tools

namespace bw::test {

ModuleFixture s3mFixture() {
    // The channel count needs 73 bytes: eight used entries from 64 on and the first 255, at 72.
    ModuleFixture f = fixture("S3M", shown(marked("Drift Compiler", 28)), 8, 73, 0);
    Bytes& b = f.bytes;
    b.put(0, marked("Drift Compiler", 28)).put(28, {0x1A, 16});
    b.u16(32, 3).u16(34, 4).u16(36, 1).put(44, "SCRM").put(48, {64, 6, 125, 176});
    for (int c = 0; c < 32; ++c) b.put(64 + c, {static_cast<uint8_t>(c < 8 ? c : 255)});
    b.put(96, {0, 255, 255});                            // orders
    b.u16(99, 7).u16(101, 12).u16(103, 17).u16(105, 22); // instruments at 112, 192, ...
    for (int i = 0; i < 4; ++i) {
        std::size_t at = 112 + 80 * i;
        std::string name = marked(numbered("s3m instrument ", i + 1), 28);
        b.put(at, {1}).put(at + 1, "DRUMKIT" + std::to_string(i) + ".SMP").put(at + 48, name);
        b.put(at + 76, "SCRS");
        f.lines.push_back(shown(name));
        // A name is expected only when its whole 80-byte record is there, though its own field
        // ends at 76.
        f.linesFrom.push_back(at + 80);
    }
    b.put(432 + 48, "not an instrument at all"); // past the count
    return f;
}

namespace {

const bool added = addKindBuilder({
    "S3M",
    tools::makeS3m,
    s3mFixture,
    {"S3M", 0, 28, false},
    {{"drift.s3m",
      {"Drift Compiler",
       {"bd: deep 808", "sd: gated", "hh: open/closed", "bass: reese", "pad: glassy choir",
        "arp: square 25%", "fx: downlifter", "made with scream tracker 3"},
       8}}},
});

} // namespace
} // namespace bw::test

/*
 * Lays out STM modules: makeStm writes a whole module from a Song, and stmFixture a small one with
 * its expected title and lines; both are registered when `added` is initialised. The format has a
 * fixed 31 instrument records of 32 bytes from offset 48, so the orders always start at 1040.
 */
#include "formats/kind_builders.h"

// STM: the demo's modules, as its tracker lays them out, and the test module.
namespace bw::tools {

std::string makeStm(const Song& s) {
    ModuleBytes b;
    b.text(0, s.title, 20).put(20, "!Scream!").u8(28, 0x1A).u8(29, 2).u8(30, 2).u8(31, 21);
    b.u8(32, 0x60).u8(33, static_cast<uint8_t>(s.patterns)).u8(34, 64);
    // All 31 records are written, named or not; names past the 31st are dropped here and in the
    // wave loop below.
    for (std::size_t i = 0; i < 31; ++i) {
        std::size_t at = 48 + 32 * i;
        if (i < s.names.size()) b.text(at, s.names[i], 12);
        b.u16(at + 18, 0).u16(at + 20, 0xFFFF).u16(at + 24, 8363).u8(at + 22, 64);
    }
    b.fill(1040, 128, 99);
    for (int p = 0; p < s.patterns; ++p) b.u8(1040 + p, static_cast<uint8_t>(p));
    for (int p = 0; p < s.patterns; ++p)
        for (int cell = 0; cell < 256; ++cell) b.add({0xFF, 0x01, 0x80, 0x00});
    for (std::size_t i = 0; i < s.names.size() && i < 31; ++i) {
        // The data's place is known only once the patterns are in, so offsets 14 and 16 of the
        // record are filled now. The place is stored in units of 16 bytes: 2192 becomes 137.
        std::size_t data = b.align(16), at = 48 + 32 * i;
        b.u16(at + 14, static_cast<uint16_t>(data >> 4))
            .u16(at + 16, static_cast<uint16_t>(s.sampleBytes));
        b.wave(data, s.sampleBytes);
    }
    return b.str();
}

} // namespace bw::tools

namespace bw::test {

ModuleFixture stmFixture() {
    // The channel count is expected even of an empty file, hence the 0: it is a fixed 4.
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

namespace {

const bool added = addKindBuilder({
    "STM",
    tools::makeStm,
    stmFixture,
    {"STM", 0, 20, false},
    {{"amber.stm",
      {"Amber Relay", {"kick.smp", "snare.smp", "hats.smp", "bass.smp", "piano.smp"}, 4}}},
});

} // namespace
} // namespace bw::test

/*
 * Lays out 669 modules: make669 writes a whole module from a Song, and six69Fixture a small one
 * with the lines expected of it; both are registered when `added` is initialised. The header and
 * three 128-byte tables end at 497, where the 25-byte sample records start. Patterns and then
 * waves are appended, so the records must be written before them.
 */
#include "formats/kind_builders.h"

// 669: the demo's modules, as its tracker lays them out, and the test module.
namespace bw::tools {

std::string make669(const Song& s) {
    ModuleBytes b;
    const std::size_t n = s.names.size();
    b.u8(0, 0x69).u8(1, 0x66).text(2, s.title, 108);
    b.u8(110, static_cast<uint8_t>(n)).u8(111, static_cast<uint8_t>(s.patterns)).u8(112, 0);
    b.fill(113, 128, 0xFF).fill(241, 128, 4).fill(369, 128, 63);
    for (int p = 0; p < s.patterns; ++p) b.u8(113 + p, static_cast<uint8_t>(p));
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t at = 497 + 25 * i;
        b.text(at, s.names[i], 13).u32(at + 13, static_cast<uint32_t>(s.sampleBytes));
        b.u32(at + 17, 0).u32(at + 21, 0xFFFFF);
    }
    // One pattern is 64 rows of 8 channels at 3 bytes a cell, 1536 bytes.
    for (int p = 0; p < s.patterns; ++p)
        for (int cell = 0; cell < 64 * 8; ++cell) b.add({0xFF, 0x00, 0xFF});
    for (std::size_t i = 0; i < n; ++i) b.wave(b.size(), s.sampleBytes);
    return b.str();
}

} // namespace bw::tools

namespace bw::test {

ModuleFixture six69Fixture() {
    ModuleFixture f = fixture("669", shown(marked("Glass Tidewater", 31)), 8, 0, 2);
    Bytes& b = f.bytes;
    // Only the first 31 bytes of the text are the expected title; the 'm' bytes up to 109 must not
    // show in it.
    b.put(0, {0x69, 0x66}).put(2, marked("Glass Tidewater", 31)).fill(33, 77, 'm');
    b.put(110, {5, 1, 0}).fill(113, 128, 0xFF).put(113, {0});
    for (int i = 0; i < 5; ++i) {
        std::size_t at = 497 + 25 * i;
        std::string name = marked("669 smp " + std::to_string(i + 1), 12);
        // The X bytes fill the record from byte 12 on, so a name read too long would show one.
        b.put(at, name).fill(at + 12, 13, 'X');
        f.lines.push_back(shown(name));
        f.linesFrom.push_back(at + 25);
    }
    b.put(622, "extra sample beyond count");
    return f;
}

namespace {

const bool added = addKindBuilder({
    "669",
    tools::make669,
    six69Fixture,
    {"669", 2, 31, false},
    {{"glass.669",
      {"Glass Tidewater", {"marimba", "glass harp", "sub bass", "shaker", "bell tree"}, 8}}},
});

} // namespace
} // namespace bw::test

/*
 * Lays out ULT modules: makeUlt writes a whole module from a Song, and ultFixture a small one with
 * its expected title, channels and lines; both are registered when `added` is initialised.
 * Everything after the 64-byte sample records shifts with their number, so makeUlt works from
 * `orders`, then appends cells and waves at the end.
 */
#include "formats/kind_builders.h"

// ULT: the demo's modules, as its tracker lays them out, and the test module.
namespace bw::tools {

std::string makeUlt(const Song& s) {
    ModuleBytes b;
    const std::size_t n = s.names.size();
    b.put(0, "MAS_UTrack_V003").text(15, s.title, 32).u8(47, 0).u8(48, static_cast<uint8_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t at = 49 + 64 * i;
        b.text(at, s.names[i], 32).text(at + 32, numberedFileName("SMP", i, ".WAV"), 12);
        b.u32(at + 44, 0).u32(at + 48, 0).u32(at + 52, 0);
        b.u32(at + 56, static_cast<uint32_t>(s.sampleBytes))
            .u8(at + 60, 200)
            .u8(at + 61, 0)
            .u16(at + 62, 0);
    }
    std::size_t orders = 49 + 64 * n;
    b.fill(orders, 256, 255);
    for (int p = 0; p < s.patterns; ++p) b.u8(orders + p, static_cast<uint8_t>(p));
    // Both counts are stored less one, so 4 channels are written as 3. The channel byte directly
    // follows the padding of 255s, which is how the probe finds it.
    b.u8(orders + 256, s.channels - 1).u8(orders + 257, static_cast<uint8_t>(s.patterns - 1));
    for (int c = 0; c < s.channels; ++c) b.u8(orders + 258 + c, c % 2 ? 12 : 3);
    b.fill(b.size(), std::size_t(s.channels) * s.patterns * 64 * 5, 0);
    for (std::size_t i = 0; i < n; ++i) b.wave(b.size(), s.sampleBytes);
    return b.str();
}

} // namespace bw::tools

namespace bw::test {

ModuleFixture ultFixture() {
    ModuleFixture f = fixture("ULT", shown(marked("Paper Satellites", 31)), 4, 498, 15);
    Bytes& b = f.bytes;
    // The '#' is the 32nd byte of the title field, which the expected title leaves out.
    b.put(0, "MAS_UTrack_V003").put(15, marked("Paper Satellites", 31) + "#").put(47, {0, 3});
    for (int i = 0; i < 3; ++i) {
        std::string name = marked("ult sample " + std::to_string(i + 1), 32);
        std::string rest = marked("SAMPLE" + std::to_string(i + 1) + ".WAV loop data", 32);
        b.put(49 + 64 * i, name).put(49 + 64 * i + 32, rest);
        // Each 64-byte record gives two lines, one for each 32-byte half, and each is expected as
        // soon as its own half is there.
        f.lines.push_back(name);
        f.lines.push_back(rest);
        f.linesFrom.push_back(49 + 64 * i + 32);
        f.linesFrom.push_back(49 + 64 * i + 64);
    }
    // The orders run from 241 to 496, so the channel byte is at 497 and needs 498 bytes. Their
    // padding also ends the walk through the names, after six lines.
    b.put(241, {0}).fill(242, 255, 255).put(497, {3, 0}).addFill(4, 8).addFill(64, 0);
    return f;
}

namespace {

const bool added = addKindBuilder({
    "ULT",
    tools::makeUlt,
    ultFixture,
    {"ULT", 15, 31, false},
    {{"paper.ult",
      {"Paper Satellites", {"orbit drone", "tin can snare", "radio static", "morse beep"}, 4}}},
});

} // namespace
} // namespace bw::test

/*
 * Lays out MTM modules: makeMtm writes a whole song, and mtmFixture a shorter file that stops
 * after the order list, with the title and lines expected of it. In makeMtm the tracks, pattern
 * tables and waves are each appended at the current end, so the order of those steps is their
 * order in the file.
 */
#include "formats/kind_builders.h"

// MTM: the demo's modules, as its tracker lays them out, and the test module.
namespace bw::tools {

std::string makeMtm(const Song& s) {
    ModuleBytes b;
    const int tracks = s.patterns * s.channels;
    b.put(0, "MTM\x10").text(4, s.title, 20).u16(24, static_cast<uint16_t>(tracks));
    // Both bytes hold the last index, not a count: 3 patterns are stored as 2.
    b.u8(26, static_cast<uint8_t>(s.patterns - 1)).u8(27, static_cast<uint8_t>(s.patterns - 1));
    b.u16(28, 0).u8(30, 31).u8(31, 0).u8(32, 64).u8(33, s.channels);
    for (int c = 0; c < 32; ++c) b.u8(34 + c, c % 2 ? 12 : 3);
    for (std::size_t i = 0; i < 31; ++i) {
        std::size_t at = 66 + 37 * i;
        bool used = i < s.names.size();
        b.text(at, used ? s.names[i] : "", 22)
            .u32(at + 22, used ? static_cast<uint32_t>(s.sampleBytes) : 0);
        b.u32(at + 26, 0).u32(at + 30, 0).u8(at + 34, 0).u8(at + 35, 64).u8(at + 36, 0);
    }
    std::size_t orders = 66 + 37 * 31;
    b.fill(orders, 128, 0);
    for (int p = 0; p < s.patterns; ++p) b.u8(orders + p, static_cast<uint8_t>(p));
    b.fill(b.size(), 192 * std::size_t(tracks), 0);
    // Track numbers start at 1, and 0 stands for no track: with 6 channels, channel 2 of pattern 1
    // gets 1 * 6 + 2 + 1 = 9. Each pattern takes 32 entries whatever the channel count.
    for (int p = 0; p < s.patterns; ++p)
        for (int c = 0; c < 32; ++c)
            b.u16(b.size(), c < s.channels ? static_cast<uint16_t>(p * s.channels + c + 1) : 0);
    for (std::size_t i = 0; i < s.names.size() && i < 31; ++i) b.wave(b.size(), s.sampleBytes);
    return b.str();
}

} // namespace bw::tools

namespace bw::test {

ModuleFixture mtmFixture() {
    ModuleFixture f = fixture("MTM", shown(marked("Quartz Lantern", 20)), 6, 34, 4);
    Bytes& b = f.bytes;
    b.put(0, {'M', 'T', 'M', 0x10}).put(4, marked("Quartz Lantern", 20));
    b.u16(24, 2).put(26, {0, 0}).u16(28, 0).put(30, {31, 0, 64, 6});
    for (int i = 0; i < 31; ++i) {
        std::size_t at = 66 + 37 * i;
        std::string name = marked(numbered("mtm sample ", i + 1), 22);
        b.put(at, name).fill(at + 22, 15, 'X');
        f.lines.push_back(shown(name));
        // The 22 name bytes are enough here, without the record's other 15, so the first line is
        // expected from length 88.
        f.linesFrom.push_back(at + 22);
    }
    b.addFill(128, 0);
    return f;
}

namespace {

const bool added = addKindBuilder({
    "MTM",
    tools::makeMtm,
    mtmFixture,
    {"MTM", 4, 20, true},
    {{"quartz.mtm",
      {"Quartz Lantern",
       {"flute breathy", "harp pluck", "cello long", "timpani", "choir aah", "triangle"},
       6}}},
});

} // namespace
} // namespace bw::test

/*
 * Lays out MOD modules two ways: makeMod writes a whole song with header, patterns and sample
 * waves, while modFixture writes a header and one pattern along with the title and lines a reader
 * should show. A static initialiser hands both to the kind registry, so they can be looked up once
 * main runs.
 */
#include "formats/kind_builders.h"

// MOD: the demo's modules, as its tracker lays them out, and the test module.
namespace bw::tools {

std::string makeMod(const Song& s) {
    ModuleBytes b;
    b.text(0, s.title, 20);
    for (std::size_t i = 0; i < 31; ++i) {
        std::size_t at = 20 + 30 * i;
        // An empty name marks a slot without a sample: its length stays 0 here and the wave loop
        // below skips it, and the two must agree. Lengths count 16-bit words, so 1000 bytes are
        // stored as 500.
        bool used = i < s.names.size() && !s.names[i].empty();
        if (i < s.names.size()) b.text(at, s.names[i], 22);
        b.u16be(at + 22, used ? static_cast<uint16_t>(s.sampleBytes / 2) : 0).u8(at + 25, 64);
        b.u16be(at + 28, 1); // no loop
    }
    b.u8(950, static_cast<uint8_t>(s.patterns)).u8(951, 127);
    for (int p = 0; p < s.patterns; ++p) b.u8(952 + p, static_cast<uint8_t>(p));
    b.put(1080, s.channels == 6 ? "6CHN" : s.channels == 8 ? "8CHN" : "M.K.");
    // 64 rows of 4-byte cells: 4 channels give 1024 bytes, so pattern 1 starts at 2108.
    std::size_t patternSize = 64 * 4 * std::size_t{s.channels};
    for (int p = 0; p < s.patterns; ++p) // one C-2 of sample 1 at the top of each pattern
        b.fill(1084 + p * patternSize, patternSize, 0).put(1084 + p * patternSize, {1, 0xAC, 0x10});
    for (const auto& name : s.names)
        if (!name.empty()) b.wave(b.size(), s.sampleBytes);
    return b.str();
}

} // namespace bw::tools

namespace bw::test {

ModuleFixture modFixture() {
    ModuleFixture f = fixture("MOD", shown(marked("Neon Harbour", 20)), 4, 1081, 0);
    f.bytes.put(0, marked("Neon Harbour", 20));
    for (int i = 0; i < 31; ++i) {
        std::size_t at = 20 + 30 * i;
        std::string name = marked(numbered("mod sample ", i + 1), 22);
        f.bytes.put(at, name).put(at + 22, "LLFVSSRR"); // length, tune, volume, loop
        f.lines.push_back(shown(name));
        // A line is expected once its whole 30-byte record is in the file, the first from length
        // 50.
        f.linesFrom.push_back(at + 30);
    }
    f.bytes.put(950, {1, 127}).put(1080, "M.K.").addFill(1024, 0);
    return f;
}

namespace {

const bool added = addKindBuilder({
    "MOD",
    tools::makeMod,
    modFixture,
    {"MOD", 0, 20, false},
    {{"harbour.mod",
      {"Neon Harbour",
       {"kick drum 1", "snare tight", "hihat closed", "bass pluck", "pad warm", "lead saw", "",
        "composed by a.k. 1994", "greets to the harbour crew"},
       4}},
     {"chrome.mod",
      {"Chrome Gardens",
       {"909 kick", "clap roomy", "acid line", "string ensemble", "vocal oh", "noise riser"},
       6}},
     {"lowtide.mod",
      {"Lowtide Express",
       {"brush snare", "upright bass", "rhodes chord", "muted trumpet", "ride cymbal",
        "crowd ambience", "train whistle", "tape hiss"},
       8}}},
});

} // namespace
} // namespace bw::test

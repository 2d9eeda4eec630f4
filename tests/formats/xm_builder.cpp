/*
 * Lays out XM modules, whose parts have no fixed places: each is found by adding up the sizes
 * declared before it. makeXm writes a whole module from a Song. For tests, xmHeader writes the
 * header and patterns, and the addXmInstrument family appends instruments with sizes that can be
 * odd or untrue; xmFixture combines them and works out from which file length each line is
 * expected.
 */
#include "formats/kind_builders.h"

// XM: the demo's modules, as its tracker lays them out, and the test module.
namespace bw::tools {

// Patterns are stored unpacked, five bytes a cell; instruments have one sample each.
std::string makeXm(const Song& s) {
    ModuleBytes b;
    b.put(0, "Extended Module: ").text(17, s.title, 20).u8(37, 0x1A);
    // The header size counts from offset 60, so 276 ends it at 336, just after the 256 orders at
    // 80.
    b.text(38, "FastTracker v2.00", 20).u16(58, 0x0104).u32(60, 276);
    b.u16(64, static_cast<uint16_t>(s.patterns)).u16(68, s.channels);
    b.u16(70, static_cast<uint16_t>(s.patterns)).u16(72, static_cast<uint16_t>(s.names.size()));
    b.u16(74, 1).u16(76, 6).u16(78, 125).fill(80, 256, 0);
    for (int p = 0; p < s.patterns && p < 256; ++p) b.u8(80 + p, static_cast<uint8_t>(p));
    const std::size_t cells = std::size_t(s.rows) * s.channels;
    for (int p = 0; p < s.patterns; ++p) {
        std::size_t at = b.size();
        b.u32(at, 9).u8(at + 4, 0).u16(at + 5, static_cast<uint16_t>(s.rows));
        // The packed size is a 16-bit field, so rows times channels times 5 must stay below 65536;
        // 64 rows of 12 channels take 3840.
        b.u16(at + 7, static_cast<uint16_t>(cells * 5)).fill(at + 9, cells * 5, 0);
    }
    for (const auto& name : s.names) {
        std::size_t at = b.size();
        if (name.empty()) {
            b.u32(at, 33).fill(at + 4, 29, 0); // no samples
            continue;
        }
        // The zeros run to byte 263, where the one 40-byte sample header starts: its length is at
        // 263, its name at 281 and the wave at 303.
        b.u32(at, 263)
            .text(at + 4, name, 22)
            .u16(at + 27, 1)
            .u32(at + 29, 40)
            .fill(at + 33, 230, 0);
        b.u32(at + 263, static_cast<uint32_t>(s.sampleBytes)).u8(at + 275, 64).u8(at + 278, 128);
        b.text(at + 281, "", 22).wave(at + 303, s.sampleBytes);
    }
    return b.str();
}

} // namespace bw::tools

namespace bw::test {

Bytes& addXmInstrument(Bytes& b, const XmInstrument& ins) {
    const std::size_t at = b.size();
    // storedSize changes only what the header claims; the bytes laid out still follow headerSize,
    // which must be at least 29 to cover the sample count.
    b.u32(at, ins.storedSize.value_or(ins.headerSize)).put(at + 4, ins.name);
    b.fill(at + 26, ins.headerSize - 26, 'h'); // whatever the rest of the header holds
    b.u8(at + 26, 0).u16(at + 27, static_cast<uint16_t>(ins.samples.size()));
    if (ins.headerSize >= 33) b.u32(at + 29, ins.sampleHeaderSize);
    for (std::size_t s = 0; s < ins.samples.size(); ++s) {
        const std::size_t header = b.size();
        // Each header is 40 bytes whatever sampleHeaderSize says. Names are cut to 22 bytes below
        // because they start at 18, and a longer one would push the next header along.
        b.u32(header, ins.samples[s]).fill(header + 4, 36, 0).put(header + 12, {64, 0, 0, 128});
        if (ins.adpcm) b.u8(header + 17, 0xAD);
        if (s < ins.sampleNames.size()) b.put(header + 18, ins.sampleNames[s].substr(0, 22));
    }
    // Packed data is a 16-byte table and half the length rounded up: 1001 gives 16 + 501 = 517
    // bytes. With dataLater the caller appends the data after all the instruments.
    if (!ins.dataLater)
        for (uint32_t length : ins.samples)
            b.addFill(ins.adpcm ? 16 + (std::size_t{length} + 1) / 2 : length, 's');
    return b;
}

Bytes& addXmInstrument(Bytes& b, std::string_view name, uint32_t length) {
    return addXmInstrument(b, {.name = std::string(name), .samples = {length}});
}

// 33 bytes end the header right after the sample header size, the last field written.
Bytes& addXmEmptyInstrument(Bytes& b, std::string_view name) {
    return addXmInstrument(b, {.name = std::string(name), .headerSize = 33});
}

Bytes xmHeader(uint16_t patterns, uint16_t instruments, uint16_t patternSize, XmLayout layout) {
    Bytes b;
    b.put(0, "Extended Module: ").put(37, {0x1A}).put(38, "Blurbwright tests");
    b.u16(58, layout.version).u32(60, layout.headerSize).u16(64, 1).u16(68, 4);
    b.u16(70, patterns).u16(72, instruments).u16(74, 1).u16(76, 6).u16(78, 125).resize(336);
    const std::size_t end = 60 + std::size_t{layout.headerSize};
    if (end > 336) b.fill(336, end - 336, 'o'); // header bytes past the usual ones
    // Also cuts a short header: a size of 20 ends at 80, dropping the orders, and the patterns
    // start there.
    b.resize(end);
    if (layout.version < 0x0104) return b; // its patterns follow the instruments
    // The fields take 9 bytes, so patternHeader must not be less; any extra is filled with 'p'.
    for (int i = 0; i < patterns; ++i)
        b.addU32(layout.patternHeader)
            .add({0})
            .addU16(64)
            .addU16(patternSize)
            .addFill(layout.patternHeader - 9, 'p')
            .addFill(patternSize, 0x80);
    return b;
}

ModuleFixture xmFixture() {
    // The channel count is expected from 69 bytes on, when its low byte at 68 is present.
    ModuleFixture f = fixture("XM", shown(marked("Velvet Circuit", 20)), 12, 69, 17);
    Bytes& b = f.bytes;
    b = xmHeader(2, 4, 20, {.headerSize = 290, .patternHeader = 12});
    b.put(17, marked("Velvet Circuit", 20)).u16(68, 12);
    // The sample names follow the instrument names under a blank line, the blank one left out.
    const XmInstrument instruments[] = {
        {.name = marked("xm lead 1", 22),
         .samples = {100, 3, 0},
         .sampleNames = {marked("lead attack", 22), "", marked("lead loop", 22)}},
        {.name = marked("xm empty 2", 22)},
        {.name = marked("xm empty 3", 22), .headerSize = 33},
        {.name = marked("xm bass 4", 22), .samples = {40}, .sampleNames = {"bass"}},
    };
    std::vector<std::string> sampleLines;
    std::vector<std::size_t> sampleLinesFrom;
    for (const auto& ins : instruments) {
        // An instrument's name needs only the first 26 bytes of its header. This and samplesAt
        // must be taken before the instrument is added, as that moves the end of b.
        f.linesFrom.push_back(b.size() + 26);
        const std::size_t samplesAt = b.size() + ins.headerSize;
        addXmInstrument(b, ins);
        f.lines.push_back(shown(ins.name));
        for (std::size_t s = 0; s < ins.sampleNames.size(); ++s)
            if (!ins.sampleNames[s].empty()) {
                sampleLines.push_back(shown(ins.sampleNames[s]));
                // all the instrument's sample headers
                sampleLinesFrom.push_back(samplesAt + 40 * ins.samples.size());
            }
    }
    // The blank line is expected together with the first named sample. Lines stand in the order
    // shown, not by file length: the first sample names can be there before the second
    // instrument's name is.
    f.lines.push_back(shown(""));
    f.linesFrom.push_back(sampleLinesFrom.front());
    f.lines.insert(f.lines.end(), sampleLines.begin(), sampleLines.end());
    f.linesFrom.insert(f.linesFrom.end(), sampleLinesFrom.begin(), sampleLinesFrom.end());
    return f;
}

namespace {

// The empty third name makes makeXm write a 33-byte instrument without samples.
const bool added = addKindBuilder({
    "XM",
    tools::makeXm,
    xmFixture,
    {"XM", 17, 20, false},
    {{"velvet.xm",
      {"Velvet Circuit",
       {"lead: supersaw", "bass: fm growl", "", "drums: kit 1", "pad: velvet strings",
        "fx: vinyl crackle", "vox: chopped"},
       12,
       2}}},
});

} // namespace
} // namespace bw::test

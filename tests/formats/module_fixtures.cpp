#include "formats/module_fixtures.h"

namespace bw::test {

namespace {

std::string numbered(std::string_view text, int n) {
    return std::string(text) + (n < 10 ? "0" : "") + std::to_string(n);
}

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

std::string shown(std::string_view text) {
    std::string s(text);
    s.resize(32, ' ');
    return s;
}

ModuleFixture modFixture() {
    ModuleFixture f = fixture("MOD", shown(marked("Neon Harbour", 20)), 4, 1081, 0);
    f.bytes.put(0, marked("Neon Harbour", 20));
    for (int i = 0; i < 31; ++i) {
        std::size_t at = 20 + 30 * i;
        std::string name = marked(numbered("mod sample ", i + 1), 22);
        f.bytes.put(at, name).put(at + 22, "LLFVSSRR"); // length, tune, volume, loop
        f.lines.push_back(shown(name));
        f.linesFrom.push_back(at + 30);
    }
    f.bytes.put(950, {1, 127}).put(1080, "M.K.").addFill(1024, 0);
    return f;
}

ModuleFixture s3mFixture() {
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
        std::size_t at = 66 + 37 * i;
        std::string name = marked(numbered("mtm sample ", i + 1), 22);
        b.put(at, name).fill(at + 22, 15, 'X');
        f.lines.push_back(shown(name));
        f.linesFrom.push_back(at + 22);
    }
    b.addFill(128, 0);
    return f;
}

Bytes& addXmInstrument(Bytes& b, const XmInstrument& ins) {
    const std::size_t at = b.size();
    b.u32(at, ins.storedSize.value_or(ins.headerSize)).put(at + 4, ins.name);
    b.fill(at + 26, ins.headerSize - 26, 'h'); // whatever the rest of the header holds
    b.u8(at + 26, 0).u16(at + 27, static_cast<uint16_t>(ins.samples.size()));
    if (ins.headerSize >= 33) b.u32(at + 29, ins.sampleHeaderSize);
    for (std::size_t s = 0; s < ins.samples.size(); ++s) {
        const std::size_t header = b.size();
        b.u32(header, ins.samples[s]).fill(header + 4, 36, 0).put(header + 12, {64, 0, 0, 128});
        if (ins.adpcm) b.u8(header + 17, 0xAD);
        if (s < ins.sampleNames.size()) b.put(header + 18, ins.sampleNames[s].substr(0, 22));
    }
    if (!ins.dataLater)
        for (uint32_t length : ins.samples)
            b.addFill(ins.adpcm ? 16 + (std::size_t{length} + 1) / 2 : length, 's');
    return b;
}

Bytes& addXmInstrument(Bytes& b, std::string_view name, uint32_t length) {
    return addXmInstrument(b, {.name = std::string(name), .samples = {length}});
}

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
    b.resize(end);
    if (layout.version < 0x0104) return b; // its patterns follow the instruments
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
    f.lines.push_back(shown(""));
    f.linesFrom.push_back(sampleLinesFrom.front());
    f.lines.insert(f.lines.end(), sampleLines.begin(), sampleLines.end());
    f.linesFrom.insert(f.linesFrom.end(), sampleLinesFrom.begin(), sampleLinesFrom.end());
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
    b.put(241, {0}).fill(242, 255, 255).put(497, {3, 0}).addFill(4, 8).addFill(64, 0);
    return f;
}

ModuleFixture farFixture() {
    ModuleFixture f = fixture("FAR", shown(marked("Harbour Lights", 32)), 5, 56, 4);
    Bytes& b = f.bytes;
    b.put(0, {'F', 'A', 'R', 0xFE}).put(4, marked("Harbour Lights", 32) + "OVERFLOW");
    b.put(44, {0x0D, 0x0A, 0x1A}).u16(47, 98).put(49, {0x10}).fill(50, 5, 1).fill(55, 11, 0);
    b.addFill(48, 0);
    f.lines = {"     Farandole format", "      not supported", "    ( Sorry  Zeblin )"};
    f.linesFrom = {0, 0, 0};
    return f;
}

ItModule::ItModule(uint16_t instruments, uint16_t samples, uint16_t patterns)
    : instruments(instruments), samples(samples), patterns(patterns) {
    bytes.put(0, "IMPM").put(30, {4, 16}).u16(32, 2).u16(34, instruments).u16(36, samples);
    bytes.u16(38, patterns).u16(40, 0x0214).u16(42, 0x0214).u16(44, 0x0D);
    bytes.put(48, {128, 48, 6, 125, 128, 0}).fill(64, 64, 32).fill(128, 64, 64).put(192, {0, 255});
    bytes.fill(instrumentEntry(0), patternEntry(patterns) - instrumentEntry(0), 0);
}

ItModule& ItModule::addPattern(int i, std::initializer_list<uint8_t> data) {
    Bytes packed;
    packed.put(0, data);
    return addPattern(i, packed, static_cast<uint16_t>(packed.size()));
}

ItModule& ItModule::addPattern(int i, const Bytes& data, uint16_t statedLength) {
    std::size_t at = bytes.size();
    bytes.u32(patternEntry(i), static_cast<uint32_t>(at));
    bytes.u16(at, statedLength).u16(at + 2, 64).fill(at + 4, 4, 0).put(at + 8, data.span());
    return *this;
}

ItModule& ItModule::addSample(int i, std::string_view name) {
    std::size_t at = bytes.size();
    bytes.u32(sampleEntry(i), static_cast<uint32_t>(at));
    bytes.put(at, "IMPS").put(at + 4, "SAMPLE.ITS").put(at + 0x11, {64, 1, 64});
    bytes.put(at + 0x14, name).put(at + 0x2E, {1, 32}).u32(at + 0x3C, 8363).fill(at + 0x48, 8, 0);
    return *this;
}

ItModule& ItModule::addInstrument(int i, std::string_view name) {
    std::size_t at = bytes.size();
    bytes.u32(instrumentEntry(i), static_cast<uint32_t>(at));
    bytes.put(at, "IMPI").put(at + 4, "INSTRUM.ITI").put(at + 0x20, name);
    return bytes.fill(at + 0x3A, 554 - 0x3A, 0), *this;
}

ItModule& ItModule::addMessage(std::string_view text, std::optional<uint16_t> length) {
    std::size_t at = bytes.size();
    bytes.u16(46, 1).u16(54, length.value_or(static_cast<uint16_t>(text.size())));
    bytes.u32(56, static_cast<uint32_t>(at)).put(at, text);
    return *this;
}

// Samples before instruments and the pattern last, so that every cut of the file ends the
// song text after the names it still holds; six channels enabled, and the pattern's first
// entry names the sixth, so the count is the same from the pan table on.
ModuleFixture itFixture() {
    ModuleFixture f = fixture("IT", shown(marked("Nebula Drift", 26)), 6, 0x80, 4);
    ItModule it(2, 3, 1);
    it.bytes.put(4, marked("Nebula Drift", 26)).fill(64 + 6, 58, 160);
    const std::string longLine = marked("a line longer than one screen line", 40);
    const std::string message = "line one\rline two\n" + longLine + "\r\nlast";
    it.addMessage(message + std::string(1, '\0'));
    std::size_t at = it.bytes.size() - message.size() - 1;
    auto endOf = [&](std::string_view part) { return at + message.find(part) + part.size() + 1; };
    f.lines = {shown("line one"), shown("line two"), longLine.substr(0, 32),
               shown(longLine.substr(32)), shown("last")};
    f.linesFrom = {endOf("line one"), endOf("line two"), endOf(longLine), endOf(longLine),
                   endOf("last")};
    for (int i = 0; i < 3; ++i) {
        std::string name = marked("it sample " + std::to_string(i + 1), 26);
        f.linesFrom.push_back(it.bytes.size() + 0x14 + 26);
        f.lines.push_back(shown(name));
        it.addSample(i, name);
    }
    for (int i = 0; i < 2; ++i) {
        std::string name = marked("it instrument " + std::to_string(i + 1), 26);
        f.linesFrom.push_back(it.bytes.size() + 0x20 + 26);
        f.lines.push_back(shown(name));
        it.addInstrument(i, name);
    }
    it.addPattern(0, {0x86, 0x01, 60, 0x81, 0x03, 60, 1, 0, 0x82, 0x0F, 48, 2, 32, 1, 6, 0});
    f.bytes = it.bytes;
    return f;
}

// An IFF chunk at the end of `b`; returns where its data starts.
std::size_t addChunk(Bytes& b, std::string_view id, std::size_t length) {
    std::size_t at = b.size();
    b.put(at, id).u32be(at + 4, static_cast<uint32_t>(length)).fill(at + 8, length, 0);
    return at + 8;
}

// Oktalyzer's start: "OKTASONG", then CMOD, which gives each of the 4 Amiga channels 1
// voice, or 2 when its word is set.
Bytes oktStart() {
    Bytes b;
    b.put(0, "OKTASONG");
    std::size_t cmod = addChunk(b, "CMOD", 8);
    b.u16be(cmod + 2, 1).u16be(cmod + 6, 1); // channels 2 and 4 doubled: 6 voices
    return b;
}

// SAMP: 32-byte sample records, their names first.
Bytes& addOktSamples(Bytes& b, const std::vector<std::string>& samples) {
    std::size_t samp = addChunk(b, "SAMP", 32 * samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        b.put(samp + 32 * i, samples[i].substr(0, 20)).u16be(samp + 32 * i + 28, 64);
    return b;
}

Bytes oktModule(const std::vector<std::string>& samples) {
    Bytes b = oktStart();
    addOktSamples(b, samples);
    auto chunk = [&](std::string_view id, std::size_t length) { return addChunk(b, id, length); };
    b.u16be(chunk("SPEE", 2), 6);
    b.u16be(chunk("SLEN", 2), 1);
    b.u16be(chunk("PLEN", 2), 1);
    chunk("PATT", 128);
    b.u16be(chunk("PBOD", 2 + 64 * 6 * 4), 64);
    return b;
}

// PolyTracker: a 608-byte header ("PTMF" at 44), then 80-byte sample records with their
// names at 48, then the patterns, at offsets in 16-byte units.
Bytes ptmModule(std::string_view title, uint16_t channels,
                const std::vector<std::string>& samples) {
    Bytes b;
    b.put(0, title.substr(0, 28)).put(28, {26, 3, 2, 0});
    b.u16(32, 1).u16(34, static_cast<uint16_t>(samples.size())).u16(36, 1).u16(38, channels);
    b.put(44, "PTMF").fill(64, 32, 7).fill(96, 256, 255).u8(96, 0).fill(352, 256, 0);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        std::size_t at = 608 + 80 * i;
        b.fill(at, 80, 0).put(at + 48, samples[i].substr(0, 28)).put(at + 76, "PTMS");
    }
    std::size_t pattern = (b.size() + 15) / 16 * 16;
    b.u16(352, static_cast<uint16_t>(pattern / 16)).fill(pattern, 64, 0); // 64 empty rows
    return b;
}

std::vector<ModuleFixture> everyKind() {
    return {modFixture(), s3mFixture(), stmFixture(), six69Fixture(), mtmFixture(),
            xmFixture(),  ultFixture(), farFixture(), itFixture()};
}

std::vector<TitleFieldCase> titleFieldCases() {
    return {{"MOD", 0, 20, false},  {"S3M", 0, 28, false}, {"STM", 0, 20, false},
            {"669", 2, 31, false},  {"MTM", 4, 20, true},  {"XM", 17, 20, false},
            {"ULT", 15, 31, false}, {"FAR", 4, 32, true},  {"IT", 4, 26, true}};
}

} // namespace bw::test

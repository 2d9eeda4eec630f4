#include "formats/kind_builders.h"

// IT: the demo's modules, as its tracker lays them out, and the test module.
namespace bw::tools {

// Packed IT pattern data of `rows` rows over `channels` channels, as Impulse Tracker packs it:
// a new mask only when it changes, the last values repeated by the high mask bits. About
// half the cells hold something; `seed` varies the tune.
namespace {

ModuleBytes itPatternData(int channels, int rows, unsigned seed, int samples) {
    ModuleBytes b;
    std::vector<int> lastMask(64, -1), lastNote(64, -1), lastSample(64, -1);
    for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < channels; ++c) {
            seed = seed * 1103515245u + 12345u;
            unsigned r = seed >> 16;
            if (r % 2) continue;
            int note = 48 + static_cast<int>(r / 7 % 24);
            int sample = samples ? 1 + static_cast<int>(r / 5 % samples) : 0;
            bool command = r % 5 == 0;
            int mask = 0;
            mask |= note == lastNote[c] ? 0x10 : 0x01;
            if (sample) mask |= sample == lastSample[c] ? 0x20 : 0x02;
            if (r % 3 == 0) mask |= 0x04;
            if (command) mask |= 0x08;
            if (mask == lastMask[c])
                b.add({static_cast<uint8_t>(c + 1)});
            else
                b.add({static_cast<uint8_t>((c + 1) | 0x80), static_cast<uint8_t>(mask)});
            if (mask & 0x01) b.add({static_cast<uint8_t>(note)});
            if (mask & 0x02) b.add({static_cast<uint8_t>(sample)});
            if (mask & 0x04) b.add({static_cast<uint8_t>(r % 65)});
            if (mask & 0x08) b.add({1, static_cast<uint8_t>(3 + r % 4)}); // Axx: speed
            lastMask[c] = mask;
            lastNote[c] = note;
            lastSample[c] = sample;
        }
        b.add({0});
    }
    return b;
}

} // namespace

// Laid out as Impulse Tracker 2.14 saves: the header, the orders, the offsets of
// instruments, samples and patterns, an empty edit history, the message, the instruments,
// the sample headers, the patterns, the sample data. All 64 channels are enabled, as in a
// new song, whatever the patterns use. Instrument i plays sample i.
std::string makeIt(const Song& s) {
    ModuleBytes b;
    const std::size_t ins = s.instruments.size(), smp = s.names.size();
    const std::size_t pats = static_cast<std::size_t>(s.patterns), orders = pats + 1;
    b.put(0, "IMPM").text(4, s.title, 26).u8(30, 4).u8(31, 16);
    b.u16(32, static_cast<uint16_t>(orders)).u16(34, static_cast<uint16_t>(ins));
    b.u16(36, static_cast<uint16_t>(smp)).u16(38, static_cast<uint16_t>(pats));
    b.u16(40, 0x0214).u16(42, 0x0214).u16(44, ins ? 0x0D : 0x09); // stereo, linear slides
    b.u16(46, s.message.empty() ? 2 : 3);                         // edit history, message
    b.put(48, {128, 48, 6, 125, 128, 0});
    b.fill(64, 64, 32).fill(128, 64, 64);
    for (std::size_t o = 0; o < pats; ++o) b.u8(192 + o, static_cast<uint8_t>(o));
    b.u8(192 + pats, 255);
    const std::size_t insTable = 192 + orders, smpTable = insTable + 4 * ins;
    const std::size_t patTable = smpTable + 4 * smp;
    b.fill(patTable, 4 * pats, 0).addU16(0); // no edit history entries
    if (!s.message.empty()) {
        b.u16(54, static_cast<uint16_t>(s.message.size() + 1))
            .u32(56, static_cast<uint32_t>(b.size()));
        b.add(s.message).add({0});
    }
    for (std::size_t i = 0; i < ins; ++i) {
        std::size_t at = b.size();
        b.u32(insTable + 4 * i, static_cast<uint32_t>(at));
        b.put(at, "IMPI").text(at + 4, numberedFileName("INS", i, ".ITI"), 12);
        b.u8(at + 0x11, 2).u16(at + 0x14, 256).u8(at + 0x18, 128).u8(at + 0x19, 32 | 128);
        b.u16(at + 0x1C, 0x0214).u8(at + 0x1E, 1).text(at + 0x20, s.instruments[i], 26);
        b.u8(at + 0x3C, 255).u8(at + 0x3D, 255);
        for (int note = 0; note < 120; ++note)
            b.u8(at + 0x40 + 2 * note, static_cast<uint8_t>(note))
                .u8(at + 0x41 + 2 * note, static_cast<uint8_t>(i < smp ? i + 1 : 0));
        b.fill(at + 0x130, 554 - 0x130, 0); // three envelopes, switched off
    }
    std::vector<std::size_t> headers;
    for (std::size_t i = 0; i < smp; ++i) {
        std::size_t at = b.size();
        headers.push_back(at);
        b.u32(smpTable + 4 * i, static_cast<uint32_t>(at));
        b.put(at, "IMPS").text(at + 4, numberedFileName("SMP", i, ".ITS"), 12);
        b.put(at + 0x11, {64, 1, 64}).text(at + 0x14, s.names[i], 26).put(at + 0x2E, {1, 32});
        b.u32(at + 0x30, static_cast<uint32_t>(s.sampleBytes)).u32(at + 0x3C, 8363);
        b.fill(at + 0x48, 8, 0);
    }
    for (std::size_t p = 0; p < pats; ++p) {
        ModuleBytes data = itPatternData(s.channels, s.rows, static_cast<unsigned>(p * 7919 + 1),
                                         static_cast<int>(smp));
        std::size_t at = b.size();
        b.u32(patTable + 4 * p, static_cast<uint32_t>(at));
        b.u16(at, static_cast<uint16_t>(data.size())).u16(at + 2, static_cast<uint16_t>(s.rows));
        b.fill(at + 4, 4, 0).put(at + 8, data.span());
    }
    for (std::size_t i = 0; i < smp; ++i) {
        b.u32(headers[i] + 0x48, static_cast<uint32_t>(b.size()));
        b.wave(b.size(), s.sampleBytes);
    }
    return b.str();
}

} // namespace bw::tools

namespace bw::test {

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

namespace {

const bool added = addKindBuilder({
    "IT",
    tools::makeIt,
    itFixture,
    {"IT", 4, 26, true},
    {{"nebula.it",
      {"Nebula Drift",
       {"kick: round 909", "snare: tape", "hats: shuffled", "bass: sub sine", "pad: choir",
        "lead: detuned saw"},
       12,
       4,
       64,
       512,
       {"Drums", "Sub Bass", "Choir Pad", "Saw Lead"},
       "Nebula Drift\r\rwritten on a rainy sunday in impulse tracker 2.14, for the harbour "
       "crew\rgreets: a.k., zeblin, the tidewater gang"}}},
});

} // namespace
} // namespace bw::test

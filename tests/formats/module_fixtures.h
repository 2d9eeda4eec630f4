#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/module_builder.h"

namespace bw::test {

// One small module of a kind and what Blurbwright shows of it.
struct ModuleFixture {
    std::string ext;
    Bytes bytes;
    std::string title; // 32 characters, as the detail panel shows it
    uint8_t channels = 0;
    std::size_t channelsFrom = 0; // the file length from which the channel count is known
    std::size_t titleOffset = 0;
    std::vector<std::string> lines;     // the song text, each line 32 characters
    std::vector<std::size_t> linesFrom; // the file length from which each line is shown
};

// A line as the song text shows it: the text, then blanks up to 32 characters.
std::string shown(std::string_view text);
// "name 07": the text and a two-digit number.
std::string numbered(std::string_view text, int n);
// A fixture of these bytes' expectations, its bytes and lines still to be put in.
ModuleFixture fixture(std::string ext, std::string title, uint8_t channels,
                      std::size_t channelsFrom, std::size_t titleOffset);

ModuleFixture modFixture();
ModuleFixture s3mFixture();
ModuleFixture stmFixture();
ModuleFixture six69Fixture();
ModuleFixture mtmFixture();
ModuleFixture xmFixture();
ModuleFixture ultFixture();
ModuleFixture farFixture();
ModuleFixture itFixture();
std::vector<ModuleFixture> everyKind();

// Where each kind keeps its title: the title-field test writes a title there.
struct TitleFieldCase {
    std::string ext;
    std::size_t offset = 0;
    std::size_t length = 0;
    bool endsAtZero = false;
};
std::vector<TitleFieldCase> titleFieldCases();

// An XM instrument as it is appended: a header of `headerSize` bytes (33 at least) whose
// size field holds `storedSize` when given, then a 40-byte header for each sample length,
// whatever `sampleHeaderSize` says, named by `sampleNames` (blank past them), then the
// samples' data unless it comes later in the file (files of a version before 1.04). An ADPCM
// sample's data is 16 + half its length.
struct XmInstrument {
    std::string name;
    std::vector<uint32_t> samples{};
    std::vector<std::string> sampleNames{};
    uint32_t headerSize = 263;
    std::optional<uint32_t> storedSize{};
    uint32_t sampleHeaderSize = 40;
    bool adpcm = false;
    bool dataLater = false;
};
Bytes& addXmInstrument(Bytes& b, const XmInstrument& instrument);
// An instrument with one sample of `length` bytes (303 + length bytes in all) and one without
// samples (33 bytes).
Bytes& addXmInstrument(Bytes& b, std::string_view name, uint32_t length);
Bytes& addXmEmptyInstrument(Bytes& b, std::string_view name);
// Where an XM's header ends (60 + the header size) and how long each pattern header is.
struct XmLayout {
    uint32_t headerSize = 276;
    uint32_t patternHeader = 9;
    uint16_t version = 0x0104;
};
// An XM header with these counts and the patterns, each of `patternSize` data bytes.
Bytes xmHeader(uint16_t patterns, uint16_t instruments, uint16_t patternSize = 0,
               XmLayout layout = {});

// An IT module's header with its counts (orders 0 and 255), all 64 channels enabled, and its
// offset tables zeroed; the records are appended with the add functions, which enter their
// offsets in the tables.
struct ItModule {
    ItModule(uint16_t instruments, uint16_t samples, uint16_t patterns);
    std::size_t instrumentEntry(int i) const { return 0xC2 + 4 * std::size_t(i); }
    std::size_t sampleEntry(int i) const {
        return instrumentEntry(instruments) + 4 * std::size_t(i);
    }
    std::size_t patternEntry(int i) const { return sampleEntry(samples) + 4 * std::size_t(i); }
    ItModule& addPattern(int i, std::initializer_list<uint8_t> data);
    ItModule& addPattern(int i, const Bytes& data, uint16_t statedLength);
    ItModule& addSample(int i, std::string_view name);
    // The instrument's name is at 0x20 in the old layout (compatible version below 0x200) as
    // in the new; the rest of the record differs.
    ItModule& addInstrument(int i, std::string_view name);
    // Attaches `text` (Special bit 0) with this stated length, or the text's own.
    ItModule& addMessage(std::string_view text, std::optional<uint16_t> length = {});

    uint16_t instruments, samples, patterns;
    Bytes bytes;
};

// Formats read through libopenmpt.
// An IFF chunk of `length` zeros at the end of `b`; returns where its data starts.
std::size_t addChunk(Bytes& b, std::string_view id, std::size_t length);
// Oktalyzer's start: "OKTASONG" and a CMOD chunk for 6 voices.
Bytes oktStart();
// A SAMP chunk: 32-byte sample records, their names first.
Bytes& addOktSamples(Bytes& b, const std::vector<std::string>& samples);
// A whole Oktalyzer module of 6 channels (it has no title) with these samples.
Bytes oktModule(const std::vector<std::string>& samples);
// A PolyTracker module with one empty pattern.
Bytes ptmModule(std::string_view title, uint16_t channels, const std::vector<std::string>& samples);

} // namespace bw::test

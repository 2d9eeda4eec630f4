#include "formats/module_fixtures.h"

#include <algorithm>
#include <stdexcept>

#include "formats/kind_builders.h"
#include "formats/module_kind.h"

namespace bw::test {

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

std::string shown(std::string_view text) {
    std::string s(text);
    s.resize(32, ' ');
    return s;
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

namespace {

std::vector<KindBuilder>& builders() {
    static std::vector<KindBuilder> all;
    return all;
}

std::size_t tableIndex(std::string_view ext) {
    const auto kinds = moduleKinds();
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i].ext == ext) return i;
    return kinds.size();
}

} // namespace

bool addKindBuilder(KindBuilder builder) {
    builders().push_back(std::move(builder));
    return true;
}

const std::vector<KindBuilder>& kindBuilders() {
    // Taken once every builder file has added its own, which they do before main.
    static const std::vector<KindBuilder> sorted = [] {
        std::vector<KindBuilder> all = builders();
        std::stable_sort(all.begin(), all.end(), [](const KindBuilder& a, const KindBuilder& b) {
            return tableIndex(a.ext) < tableIndex(b.ext);
        });
        return all;
    }();
    return sorted;
}

const KindBuilder& kindBuilder(std::string_view ext) {
    for (const auto& builder : kindBuilders())
        if (builder.ext == ext) return builder;
    throw std::out_of_range("no builder of kind " + std::string(ext));
}

std::vector<ModuleFixture> everyKind() {
    std::vector<ModuleFixture> fixtures;
    for (const auto& builder : kindBuilders()) fixtures.push_back(builder.fixture());
    return fixtures;
}

std::vector<TitleFieldCase> titleFieldCases() {
    std::vector<TitleFieldCase> cases;
    for (const auto& builder : kindBuilders()) cases.push_back(builder.title);
    return cases;
}

} // namespace bw::test

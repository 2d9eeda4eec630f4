#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/kind_builders.h"

namespace bw::bench {

struct MixedModule {
    std::string name; // "song<i>.<EXT>"
    std::string ext;
    tools::Song song;
    std::string bytes;
};

// Module i: kind i mod 9 (in the kind table's order), with samples of 1 to 32 KiB, so the files run
// from a few KiB to a few hundred. The IT modules have 40 patterns of 64 rows over 16 channels,
// half the cells filled, as a tracker packs them (about 1.9 KiB a pattern).
inline std::vector<MixedModule> mixedModules(int count) {
    const auto& kinds = test::kindBuilders();
    std::vector<MixedModule> modules;
    for (int i = 0; i < count; ++i) {
        const std::string ext(kinds[i % kinds.size()].ext);
        auto make = kinds[i % kinds.size()].make;
        bool it = ext == "IT";
        tools::Song song{"Benchmark song " + std::to_string(i),
                         {"kick", "snare", "hihat", "bass", "lead", "pad", "fx", "vox"},
                         static_cast<uint8_t>(it ? 16 : 8),
                         it ? 40 : 2,
                         64,
                         1024 * (1 + static_cast<std::size_t>(i * 37) % 32),
                         {"drums", "bass", "lead", "pad"},
                         it ? "Benchmark song\rby nobody in particular" : ""};
        std::string bytes = make(song);
        modules.push_back({"song" + std::to_string(i) + "." + ext, ext, song, std::move(bytes)});
    }
    return modules;
}

// A stretch of a module past its head that its listing needs.
struct Stretch {
    std::size_t at = 0, length = 0;
};

// What an IT module's listing needs past its head, by the header's offsets: its sample and
// instrument headers up to the end of the last name, and its packed patterns from the first
// to the end of the last. Nothing for any other module.
inline std::vector<Stretch> itNeeds(const std::string& b) {
    auto u16 = [&](std::size_t at) {
        return std::size_t{static_cast<uint8_t>(b[at])} |
               std::size_t{static_cast<uint8_t>(b[at + 1])} << 8;
    };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (b.size() < 0xC0 || b.compare(0, 4, "IMPM") != 0) return {};
    const std::size_t orders = u16(0x20), instruments = u16(0x22), samples = u16(0x24),
                      patterns = u16(0x26);
    const std::size_t instrumentTable = 0xC0 + orders,
                      sampleTable = instrumentTable + 4 * instruments;
    const std::size_t patternTable = sampleTable + 4 * samples;
    std::vector<Stretch> needs;
    auto span = [&](std::size_t table, std::size_t count, auto end) {
        std::size_t first = SIZE_MAX, last = 0;
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t at = u32(table + 4 * i);
            if (at == 0) continue;
            first = std::min(first, at);
            last = std::max(last, end(at));
        }
        return std::pair{first, last};
    };
    // The names: 26 bytes at 0x20 of an instrument header, at 0x14 of a sample header.
    auto [firstInstrument, instrumentsEnd] =
        span(instrumentTable, instruments, [](std::size_t at) { return at + 0x20 + 26; });
    auto [firstSample, samplesEnd] =
        span(sampleTable, samples, [](std::size_t at) { return at + 0x14 + 26; });
    const std::size_t namesAt = std::min(firstInstrument, firstSample),
                      namesEnd = std::max(instrumentsEnd, samplesEnd);
    if (namesAt < namesEnd && namesEnd > 2048)
        needs.push_back({std::max<std::size_t>(namesAt, 2048),
                         namesEnd - std::max<std::size_t>(namesAt, 2048)});
    auto [first, end] =
        span(patternTable, patterns, [&](std::size_t at) { return at + 8 + u16(at); });
    if (first < end) needs.push_back({first, end - first});
    return needs;
}

} // namespace bw::bench

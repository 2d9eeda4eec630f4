#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../tools/module_makers.h"

namespace bw::bench {

struct MixedModule {
    std::string name; // "song<i>.<EXT>"
    std::string ext;
    tools::Song song;
    std::string bytes;
};

// Module i: kind i mod 9, with samples of 1 to 32 KiB, so the files run from a few KiB to a
// few hundred. The IT modules have 40 patterns of 64 rows over 16 channels, half the cells
// filled, as a tracker packs them (about 1.9 KiB a pattern).
inline std::vector<MixedModule> mixedModules(int count) {
    const std::array<std::pair<const char*, std::string (*)(const tools::Song&)>, 9> kinds{{
        {"MOD", tools::makeMod},
        {"S3M", tools::makeS3m},
        {"STM", tools::makeStm},
        {"669", tools::make669},
        {"MTM", tools::makeMtm},
        {"XM", tools::makeXm},
        {"ULT", tools::makeUlt},
        {"FAR", tools::makeFar},
        {"IT", tools::makeIt},
    }};
    std::vector<MixedModule> modules;
    for (int i = 0; i < count; ++i) {
        auto [ext, make] = kinds[i % kinds.size()];
        bool it = std::string_view(ext) == "IT";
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

// Where an IT module's packed patterns lie, which its channel count needs: from the first
// pattern to the end of the last, by the header's offsets. Empty for any other module.
struct Stretch {
    std::size_t at = 0, length = 0;
};
inline Stretch itPatterns(const std::string& b) {
    auto u16 = [&](std::size_t at) {
        return std::size_t{static_cast<uint8_t>(b[at])} |
               std::size_t{static_cast<uint8_t>(b[at + 1])} << 8;
    };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (b.size() < 0xC0 || b.compare(0, 4, "IMPM") != 0) return {};
    const std::size_t orders = u16(0x20), instruments = u16(0x22), samples = u16(0x24),
                      patterns = u16(0x26);
    const std::size_t table = 0xC0 + orders + 4 * (instruments + samples);
    std::size_t first = SIZE_MAX, end = 0;
    for (std::size_t i = 0; i < patterns; ++i) {
        std::size_t at = u32(table + 4 * i);
        if (at == 0) continue;
        first = std::min(first, at);
        end = std::max(end, at + 8 + u16(at));
    }
    return first < end ? Stretch{first, end - first} : Stretch{};
}

} // namespace bw::bench

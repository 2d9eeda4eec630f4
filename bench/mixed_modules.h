#pragma once

#include <array>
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

} // namespace bw::bench

#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "../tools/module_makers.h"

namespace bw::bench {

struct MixedModule {
    std::string name; // "song<i>.<EXT>"
    std::string ext;
    std::string bytes;
};

// Module i: kind i mod 8, with samples of 1 to 32 KiB, so the files run from a few KiB to
// a few hundred.
inline std::vector<MixedModule> mixedModules(int count) {
    const std::array<std::pair<const char*, std::string (*)(const tools::Song&)>, 8> kinds{{
        {"MOD", tools::makeMod},
        {"S3M", tools::makeS3m},
        {"STM", tools::makeStm},
        {"669", tools::make669},
        {"MTM", tools::makeMtm},
        {"XM", tools::makeXm},
        {"ULT", tools::makeUlt},
        {"FAR", tools::makeFar},
    }};
    std::vector<MixedModule> modules;
    for (int i = 0; i < count; ++i) {
        auto [ext, make] = kinds[i % kinds.size()];
        tools::Song song{"Benchmark song " + std::to_string(i),
                         {"kick", "snare", "hihat", "bass", "lead", "pad", "fx", "vox"},
                         8,
                         2,
                         64,
                         1024 * (1 + static_cast<std::size_t>(i * 37) % 32)};
        modules.push_back({"song" + std::to_string(i) + "." + ext, ext, make(song)});
    }
    return modules;
}

} // namespace bw::bench

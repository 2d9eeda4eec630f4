#pragma once

// The tree of the tree benchmarks: 100,000 modules in 300 folders by default, each file a
// hard link to one of 900 mixed modules, so the tree costs no disk.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "list_runs.h"
#include "mixed_modules.h"

namespace bw::bench {

inline std::size_t fromEnv(const char* name, std::size_t fallback) {
    const char* v = std::getenv(name);
    return v && std::atol(v) > 0 ? static_cast<std::size_t>(std::atol(v)) : fallback;
}

// Folders of folders (a tenth of them at the top), each leaf holding its share of the files.
struct Tree {
    std::filesystem::path top, program;
    std::size_t files = 0;

    Tree(const std::filesystem::path& root, const std::string& name, std::size_t fileCount,
         std::size_t folders) {
        namespace fs = std::filesystem;
        // Modules written whole, each of the tree's files a link to one of them.
        constexpr int originalCount = 900;
        top = root / name;
        program = root / "prog";
        copyProgram(program);
        fs::path originals = root / "originals";
        fs::create_directories(originals);
        std::vector<fs::path> kinds;
        for (const auto& m : mixedModules(originalCount)) {
            kinds.push_back(originals / m.name);
            if (!fs::exists(kinds.back())) std::ofstream(kinds.back(), std::ios::binary) << m.bytes;
        }
        const std::size_t parents = std::max<std::size_t>(1, folders / 10);
        for (std::size_t f = 0; f < folders; ++f) {
            fs::path dir =
                top / ("group " + std::to_string(f % parents)) / ("folder " + std::to_string(f));
            fs::create_directories(dir);
            for (std::size_t i = f; i < fileCount; i += folders) {
                const fs::path& from = kinds[i % kinds.size()];
                fs::create_hard_link(
                    from, dir / ("tune " + std::to_string(i) + from.extension().string()));
                ++files;
            }
        }
    }
};

} // namespace bw::bench

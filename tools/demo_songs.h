#pragma once

#include <functional>
#include <string>
#include <vector>

#include "formats/kind_builders.h"

namespace bw::tools {

// One file of the demo directory.
struct DemoFile {
    // Has to be unique: forEachModuleSeed builds its seed names from it, and a second entry of the
    // same name would overwrite the first one's files.
    const char* name;
    std::function<std::string(const Song&)> make;
    // Filled by position, so the entries depend on the field order of Song: Nebula Drift spells
    // out 64 rows and 512 sample bytes to reach the instruments and the message behind them.
    Song song;
};

// Every kind's demo files, in the kind table's order, as their builders give them.
inline std::vector<DemoFile> demoFiles() {
    std::vector<DemoFile> files;
    for (const auto& builder : test::kindBuilders())
        for (const auto& file : builder.demo) files.push_back({file.name, builder.make, file.song});
    return files;
}

} // namespace bw::tools

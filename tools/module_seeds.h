#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "demo_songs.h"
#include "formats/module_kind.h"

namespace bw::tools {

// Every demo module read as every kind, and through libopenmpt (the byte after the table's
// last): the kind byte of the fuzz inputs (its place in the kind table), then the module's
// bytes. `use` gets a name for the seed and its bytes.
inline void
forEachModuleSeed(const std::function<void(const std::string&, const std::string&)>& use) {
    const auto kinds = moduleKinds();
    for (const auto& file : demoFiles()) {
        const std::string bytes = file.make(file.song);
        for (std::size_t k = 0; k < kinds.size(); ++k)
            use(std::string(file.name) + "." + std::string(kinds[k].ext),
                std::string(1, static_cast<char>(k)) + bytes);
        use(std::string(file.name) + ".libopenmpt",
            std::string(1, static_cast<char>(kinds.size())) + bytes);
    }
}

} // namespace bw::tools

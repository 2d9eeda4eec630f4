#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "modules/module_kind.h"
#include "platform/byte_view.h"

namespace bw::fuzz {

// A fuzz input for the module readers: the first byte picks the kind, in the order of the
// kind table, and the rest is the file.
struct ModuleInput {
    std::string_view ext;
    ByteView bytes;
};

inline ModuleInput moduleInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return {};
    auto kinds = moduleKinds();
    return {kinds[data[0] % kinds.size()].ext, ByteView(std::span(data + 1, size - 1))};
}

} // namespace bw::fuzz

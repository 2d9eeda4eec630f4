#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/byte_view.h"

namespace bw::fuzz {

// A fuzz input for the module readers: the first byte picks the kind, the rest is the file.
// fuzz/run.sh writes its module seeds in this form, so the order here is the order there.
constexpr std::array<std::string_view, 8> moduleKinds{"MOD", "S3M", "STM", "669",
                                                      "MTM", "XM",  "ULT", "FAR"};

struct ModuleInput {
    std::string_view ext;
    ByteView bytes;
};

inline ModuleInput moduleInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return {};
    return {moduleKinds[data[0] % moduleKinds.size()], ByteView(std::span(data + 1, size - 1))};
}

} // namespace bw::fuzz

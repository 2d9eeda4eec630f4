#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "formats/module_kind.h"
#include "platform/byte_view.h"

namespace bw::fuzz {

// A fuzz input for the module readers: the first byte picks the kind, in the order of the
// kind table and then the formats libopenmpt reads (as an Oktalyzer file), and the rest is
// the file.
struct ModuleInput {
    std::string_view ext;
    std::string_view realName;
    const KindInfo* kind = nullptr;
    ByteView bytes;
};

inline ModuleInput moduleInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return {};
    auto kinds = moduleKinds();
    ByteView bytes(std::span(data + 1, size - 1));
    const std::size_t pick = data[0] % (kinds.size() + 1);
    if (pick == kinds.size()) return {"OKT", "fuzz.okt", &openmptKind(), bytes};
    return {kinds[pick].ext, "", &kinds[pick], bytes};
}

} // namespace bw::fuzz

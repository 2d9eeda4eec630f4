#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "formats/module_kind.h"
#include "model/song_text.h"
#include "platform/byte_view.h"

namespace bw {

// MultiTracker modules.

constexpr TitleField mtmTitle{.offset = 4, .length = 20, .endsAtZero = true};

// The channel count byte.
std::optional<uint8_t> mtmChannels(ByteView& bytes);

// The 31 sample names.
void readMtmText(ByteView& bytes, SongTextBuffer& buf);

} // namespace bw

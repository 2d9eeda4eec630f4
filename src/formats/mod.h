#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "formats/module_kind.h"
#include "formats/text_fields.h"
#include "model/song_text.h"
#include "platform/byte_view.h"

namespace bw {

// ProTracker modules and their kin: 31 samples, the channel count told by a format tag.

constexpr TitleField modTitle{.offset = 0, .length = 20};

// The byte at this offset, the format tag, tells the channel count.
constexpr std::size_t modChannelTag = 1080;

// 4, 6 or 8 by the format tag; nothing for any other tag.
std::optional<uint8_t> modChannels(ByteView& bytes);

// The 31 sample names.
void readModText(ByteView& bytes, SongTextBuffer& buf);

// The title and the 31 sample names.
bool modTextFields(ByteView& bytes, TextFields& fields);

} // namespace bw

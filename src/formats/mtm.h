#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "formats/module_kind.h"
#include "formats/text_fields.h"
#include "model/song_text.h"
#include "platform/byte_view.h"

namespace bw {

// MultiTracker modules.

constexpr TitleField mtmTitle{.offset = 4, .length = 20, .endsAtZero = true};

// The channel count byte.
std::optional<uint8_t> mtmChannels(ByteView& bytes);

// The 31 sample names.
void readMtmText(ByteView& bytes, SongTextBuffer& buf);

// The title, the sample names and the comment, which lies after the tracks.
bool mtmTextFields(ByteView& bytes, TextFields& fields);

} // namespace bw

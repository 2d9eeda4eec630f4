#pragma once

#include <cstdint>
#include <optional>

#include "formats/module_kind.h"
#include "formats/text_fields.h"
#include "model/song_text.h"
#include "platform/byte_view.h"

namespace bw {

// Farandole modules: the title and channels are read, the song text is a fixed notice.

constexpr TitleField farTitle{.offset = 4, .length = titleWidth, .endsAtZero = true};

// The run of channels switched on at the start of the map; 16 when all are on.
std::optional<uint8_t> farChannels(ByteView& bytes);

// A fixed notice; the bytes are not looked at.
void readFarText(ByteView& bytes, SongTextBuffer& buf);

// The song name, the song text and the sample names, found past the patterns.
bool farTextFields(ByteView& bytes, TextFields& fields);

} // namespace bw

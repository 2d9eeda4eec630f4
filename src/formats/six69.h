#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "formats/module_kind.h"
#include "formats/text_fields.h"
#include "model/song_text.h"
#include "platform/byte_view.h"

namespace bw {

// Composer 669 modules: always eight channels.

constexpr TitleField six69Title{.offset = 2, .length = 31};

std::optional<uint8_t> six69Channels(ByteView& bytes);

// The sample names, as many as the count byte says.
void readSix69Text(ByteView& bytes, SongTextBuffer& buf);

// The song message (its first line is the title) and the samples' file names.
bool six69TextFields(ByteView& bytes, TextFields& fields);

} // namespace bw

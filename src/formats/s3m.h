#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "formats/module_kind.h"
#include "formats/text_fields.h"
#include "model/song_text.h"
#include "platform/byte_view.h"

namespace bw {

// Scream Tracker 3 modules.

constexpr TitleField s3mTitle{.offset = 0, .length = 28};

// The number of bytes from 64 up to the first unused channel among 65 to 96; 32 when every
// one of them is in use. Decided only by bytes the file holds.
std::optional<uint8_t> s3mChannels(ByteView& bytes);

// The instrument names, as many as the low byte of the count says.
void readS3mText(ByteView& bytes, SongTextBuffer& buf);

// The title and each instrument's file name and name, where its own pointer puts it.
bool s3mTextFields(ByteView& bytes, TextFields& fields);

} // namespace bw

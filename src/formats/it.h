#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "formats/module_kind.h"
#include "formats/text_fields.h"
#include "model/song_text.h"
#include "platform/byte_view.h"

namespace bw {

// Impulse Tracker modules, little-endian throughout.

// The song name, ended by its first zero byte.
constexpr TitleField itTitle{.offset = 4, .length = 26, .endsAtZero = true};

// 1 + the highest channel that the packed data of any pattern names; without pattern data,
// the channels the pan table leaves enabled. Nothing when the module ends before the pan
// table.
std::optional<uint8_t> itChannels(ByteView& bytes);

// The attached message line by line, then the sample names, then the instrument names when
// the module plays in instrument mode. Expects a blanked buffer and puts the end mark after
// the last line.
void readItText(ByteView& bytes, SongTextBuffer& buf);

// The title, the message where the header puts it, and each sample's and instrument's file
// name and name.
bool itTextFields(ByteView& bytes, TextFields& fields);

} // namespace bw

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "formats/module_kind.h"
#include "formats/text_fields.h"
#include "model/song_text.h"
#include "platform/byte_view.h"

namespace bw {

// Scream Tracker 2 songs: always four channels.

constexpr TitleField stmTitle{.offset = 0, .length = 20};

std::optional<uint8_t> stmChannels(ByteView& bytes);

// The 31 instrument names.
void readStmText(ByteView& bytes, SongTextBuffer& buf);

// The title, the tracker's name and the 31 instruments' file names.
bool stmTextFields(ByteView& bytes, TextFields& fields);

} // namespace bw

#pragma once

#include <cstdint>
#include <optional>

#include "formats/module_kind.h"
#include "formats/text_fields.h"
#include "model/song_text.h"
#include "platform/byte_view.h"

namespace bw {

// FastTracker 2 modules.

constexpr TitleField xmTitle{.offset = 17, .length = 20};

// The low byte of the 16-bit channel count.
std::optional<uint8_t> xmChannels(ByteView& bytes);

// The instrument names, found by passing the patterns and instruments by the sizes their
// headers give; only headers are read. Expects a blanked buffer, writes the n-th instrument's
// name into line n and puts the end mark after the last; a name whose bytes the module does
// not hold in full, and every one after it, is left out, and so is every instrument after one
// whose sizes run past the end.
void readXmText(ByteView& bytes, SongTextBuffer& buf);

// The title, the tracker's name, and each instrument's name and its samples' names, found
// as the song text finds the instruments.
bool xmTextFields(ByteView& bytes, TextFields& fields);

} // namespace bw

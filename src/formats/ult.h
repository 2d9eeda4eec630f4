#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "formats/module_kind.h"
#include "formats/text_fields.h"
#include "model/song_text.h"
#include "platform/byte_view.h"

namespace bw {

// UltraTracker modules: the channel count stands after the padded order list, which the
// probe finds by scanning.

constexpr TitleField ultTitle{.offset = 15, .length = 31};

// A sound ULT header puts its channel count within its first 25,296 bytes; past this reach
// the scan looks no further, so a huge broken file costs bounded time.
constexpr std::size_t ultScanReach = 32 << 20;

// The probe reads this much first: the scan seldom goes further than a sound header.
constexpr std::size_t ultProbeHead = 32 * 1024;

// The byte after the run of padding, plus one; nothing when no run is found.
std::optional<uint8_t> ultChannels(ByteView& bytes);

// The 32-byte records from offset 49 until the order list begins; a name whose bytes the
// module does not hold in full, and every one after it, is left out.
void readUltText(ByteView& bytes, SongTextBuffer& buf);

// The title, the song message and each sample's name and file name.
bool ultTextFields(ByteView& bytes, TextFields& fields);

} // namespace bw

#pragma once

#include <cstddef>
#include <cstdint>

#include "model/song_text.h"
#include "platform/byte_view.h"

namespace bw {

// ULT: the order list is padded with this byte, and the channel count follows the padding.
constexpr uint8_t ultPadding = 255;

// XM header fields, each 16-bit: the channel count, and the pattern count with the
// instrument count after it.
constexpr std::size_t xmChannelCount = 68;
constexpr std::size_t xmPatternCount = 70;
// The patterns begin here; each has 7 header bytes, then its 16-bit packed size.
constexpr std::size_t xmPatterns = 336;
constexpr std::size_t xmPatternSizeField = 7;

// Readers that find the names by walking through the module. Each expects a blanked buffer,
// writes the n-th name it finds into line n and puts the end mark after the last; a name
// whose bytes the module does not hold in full, and every one after it, is left out.
void readUltText(ByteView& bytes, SongTextBuffer& buf);
void readXmText(ByteView& bytes, SongTextBuffer& buf);

} // namespace bw

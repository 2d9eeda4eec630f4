#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/byte_view.h"

namespace bw {

// The channel count of a module of each kind; nothing when the module does not hold the
// bytes that decide it.
std::optional<uint8_t> modChannels(ByteView& bytes);
std::optional<uint8_t> s3mChannels(ByteView& bytes);
std::optional<uint8_t> stmChannels(ByteView& bytes);
std::optional<uint8_t> six69Channels(ByteView& bytes);
std::optional<uint8_t> mtmChannels(ByteView& bytes);
std::optional<uint8_t> xmChannels(ByteView& bytes);
std::optional<uint8_t> ultChannels(ByteView& bytes);
std::optional<uint8_t> farChannels(ByteView& bytes);

// A MOD's channel count is told by the byte at this offset, its format tag.
constexpr std::size_t modChannelTag = 1080;

// A sound ULT header puts its channel count within its first 25,296 bytes; past this reach
// the scan looks no further, so a huge broken file costs bounded time.
constexpr std::size_t ultScanReach = 32 << 20;

} // namespace bw

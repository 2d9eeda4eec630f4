#pragma once

#include <cstdint>
#include <span>

namespace bw {

// CRC-32 as zip, gzip and 7z use it, carried on from `crc` (0 to start).
uint32_t crc32(uint32_t crc, std::span<const uint8_t> bytes);

} // namespace bw

/*
 * Computes a reflected CRC-32 a byte at a time, from a table built on the first call.
 */
#include "archives/crc32.h"

#include <array>

namespace bw {

uint32_t crc32(uint32_t crc, std::span<const uint8_t> bytes) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Undoes the last call's final inversion, so a result passed back in carries on.
    crc = ~crc;
    for (uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

} // namespace bw

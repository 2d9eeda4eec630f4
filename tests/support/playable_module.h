#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/module_builder.h"

namespace bw::test {

// A 4-channel MOD that sounds from its first row to its end: one looped 32-byte sample,
// struck at `period` on row 1 of `voices` channels; `orders` plays pattern 0 that many times
// (7.68 seconds each at the default speed). `shape` tells modules apart by ear and by bytes:
// 0 a square, 1 a saw.
inline std::string playableMod(const std::string& title, uint16_t period, int shape, int orders = 4,
                               int voices = 1) {
    Bytes b;
    b.put(0, title.substr(0, 20));
    constexpr uint16_t sampleWords = 16;
    b.put(20, "tone");
    b.put(20 + 22, {0, sampleWords}).put(20 + 25, {64}).put(20 + 26, {0, 0, 0, sampleWords});
    for (int i = 1; i < 31; ++i) b.put(20 + 30 * i + 28, {0, 1}); // unused, no loop
    b.put(950, {static_cast<uint8_t>(orders), 127});
    b.put(1080, "M.K.");
    std::size_t pattern = 1084;
    b.fill(pattern, 64 * 4 * 4, 0);
    for (int c = 0; c < voices; ++c)
        b.put(pattern + 4 * c,
              {static_cast<uint8_t>(period >> 8), static_cast<uint8_t>(period), 0x10, 0x00});
    std::size_t data = pattern + 64 * 4 * 4;
    for (std::size_t i = 0; i < 2 * sampleWords; ++i) {
        int v = shape == 0 ? (i < sampleWords ? 100 : -100) : static_cast<int>(i) * 8 - 120;
        b.put(data + i, {static_cast<uint8_t>(static_cast<int8_t>(v))});
    }
    return b.str();
}

// An XM of `channels` channels, each striking one looped 32-byte square at row 1 of its one
// 64-row pattern, played `orders` times (7.68 seconds each at speed 6, 125 BPM).
inline std::string playableXm(const std::string& title, int channels, int orders = 4) {
    Bytes b;
    b.put(0, "Extended Module: ").put(17, title.substr(0, 20)).put(37, {0x1A});
    b.put(38, "made here").u16(58, 0x0104).u32(60, 276);
    b.u16(64, static_cast<uint16_t>(orders)).u16(68, static_cast<uint16_t>(channels));
    b.u16(70, 1).u16(72, 1).u16(74, 1).u16(76, 6).u16(78, 125); // linear, speed 6, 125 BPM
    std::size_t at = 60 + 276;
    // One pattern, packed: a note on row 1 of every channel, the rest empty.
    Bytes cells;
    for (int c = 0; c < channels; ++c) cells.add({0x83, 49, 1}); // C-4, instrument 1
    for (int i = channels; i < 64 * channels; ++i) cells.add({0x80});
    b.u32(at, 9).put(at + 4, {0}).u16(at + 5, 64).u16(at + 7, static_cast<uint16_t>(cells.size()));
    b.put(at + 9, cells.span());
    at = b.size();
    // One instrument with one sample.
    b.u32(at, 263).put(at + 4, "square").u16(at + 27, 1).u32(at + 29, 40);
    at += 263;
    constexpr uint32_t sampleBytes = 32;
    b.u32(at, sampleBytes).u32(at + 4, 0).u32(at + 8, sampleBytes);
    b.put(at + 12, {64, 0, 1, 128, 0}).put(at + 18, "square");
    at += 40;
    int previous = 0; // sample data is stored as differences
    for (uint32_t i = 0; i < sampleBytes; ++i) {
        int v = i < sampleBytes / 2 ? 100 : -100;
        b.put(at + i, {static_cast<uint8_t>(static_cast<int8_t>(v - previous))});
        previous = v;
    }
    return b.str();
}

} // namespace bw::test

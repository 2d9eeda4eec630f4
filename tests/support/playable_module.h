#pragma once

#include <gtest/gtest.h>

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

// libopenmpt's own render of a module: 16-bit stereo at `rate`, the first `frames` frames.
std::vector<int16_t> referenceRender(const std::string& module, int rate, std::size_t frames);

// Two renders of one module are the same length and differ sample by sample by no more than
// the decoder's dither (a step either way in each, so two steps between them).
::testing::AssertionResult sameRender(const std::vector<int16_t>& got,
                                      const std::vector<int16_t>& expected);

} // namespace bw::test

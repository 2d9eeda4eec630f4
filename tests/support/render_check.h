#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bw::test {

// libopenmpt's own render of a module: 16-bit stereo at `rate`, the first `frames` frames.
std::vector<int16_t> referenceRender(const std::string& module, int rate, std::size_t frames);

// Two renders of one module are the same length and differ sample by sample by no more than
// the decoder's dither (a step either way in each, so two steps between them).
::testing::AssertionResult sameRender(const std::vector<int16_t>& got,
                                      const std::vector<int16_t>& expected);

} // namespace bw::test

/*
 * Writes channel maps at byte 50 and checks the channel count the header probe gives for each.
 */
#include <gtest/gtest.h>

#include "formats/module_fixtures.h"
#include "formats/probe_expect.h"

namespace bw::test {
namespace {

// Counting stops at the first byte other than 1, so {2, 1} gives 0, and at sixteen.
TEST(Far, FarCountsTheLeadingChannelsSwitchedOn) {
    struct Case {
        std::initializer_list<uint8_t> map;
        uint8_t channels;
    } cases[] = {{{1, 1, 1, 1, 0, 1, 1}, 4},
                 {{0, 1, 1}, 0},
                 {{2, 1}, 0},
                 {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channels);
        Bytes b(100);
        EXPECT_EQ(probed("FAR", b.put(50, c.map), 99).channels, c.channels);
    }
}

} // namespace
} // namespace bw::test

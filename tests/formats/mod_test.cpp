/*
 * Checks that the tag's first character sets a MOD's channel count, and that an unknown tag leaves
 * the count the record already had.
 */
#include <gtest/gtest.h>

#include "formats/module_fixtures.h"
#include "formats/probe_expect.h"

namespace bw::test {
namespace {

TEST(Mod, ModChannelsFromTheTagAt1080) {
    struct Case {
        char tag;
        uint8_t before;
        uint8_t after;
    } cases[] = {{'M', 0, 4}, {'6', 0, 6}, {'8', 0, 8}, {'F', 0, 0}, {'F', 6, 6}, {'4', 8, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.tag) + " before " + std::to_string(c.before));
        // Just long enough to hold the four tag bytes at 1080.
        Bytes b(1084);
        b.put(1080, {static_cast<uint8_t>(c.tag), 'C', 'H', 'N'});
        EXPECT_EQ(probed("MOD", b, c.before).channels, c.after);
    }
}

} // namespace
} // namespace bw::test

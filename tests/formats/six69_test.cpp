#include <gtest/gtest.h>

#include "formats/loader.h"
#include "formats/module_fixtures.h"
#include "formats/song_text_expect.h"

namespace bw::test {
namespace {

TEST(Six69, Six69ReadsAsManyAsItsCountSays) {
    Bytes b(497, 'h');
    b.put(110, {255});
    for (int i = 0; i < 255; ++i)
        b.put(497 + 25 * i, marked("s" + std::to_string(i + 1), 12)).addFill(13, 'x');
    auto buf = read("669", b);
    auto lines = songText(buf);
    ASSERT_EQ(lines.size(), 255u);
    EXPECT_EQ(lines[254], shown(marked("s255", 12)));
    EXPECT_TRUE(buf.endsAt(256));
}

} // namespace
} // namespace bw::test

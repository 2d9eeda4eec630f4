#include <gtest/gtest.h>

#include "formats/loader.h"
#include "formats/module_fixtures.h"
#include "formats/song_text_expect.h"

namespace bw::test {
namespace {

// The kinds that find their names by walking through the module mark every line after the
// last name they found.
TEST(SongText, WalkedKindsShowTheirNamesAndMarkEveryLineAfter) {
    for (const auto& f : {ultFixture(), xmFixture(), itFixture()}) {
        SCOPED_TRACE(f.ext);
        SongTextBuffer buf = read(f.ext, f.bytes);
        EXPECT_EQ(songText(buf), f.lines);
        EXPECT_TRUE(endMarksFrom(buf, static_cast<int>(f.lines.size()) + 1));
    }
}

} // namespace
} // namespace bw::test

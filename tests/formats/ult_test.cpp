#include <gtest/gtest.h>

#include "formats/loader.h"
#include "formats/module_fixtures.h"
#include "formats/probe_expect.h"
#include "formats/song_text_expect.h"

namespace bw::test {
namespace {

TEST(Ult, UltChannelsFollowTheRunOfPadding) {
    struct Case {
        const char* what;
        Bytes bytes;
        uint8_t channels; // 99: unchanged
    } cases[] = {
        // The scan starts at offset 1, and the byte right after a padding byte is not tested.
        {"run found",
         Bytes(300)
             .put(0, {255, 0, 255, 255, 255, 255, 255, 255, 255, 3})
             .put(100, {255, 17})
             .fill(102, 20, 255)
             .put(122, {5}),
         6},
        // Six of seven followers are padding: a false start, passed over.
        {"false start",
         Bytes(300)
             .put(40, {255, 0, 255, 255, 255, 255, 255, 255, 1})
             .fill(100, 9, 255)
             .put(109, {7}),
         8},
        {"run starting before a gap",
         Bytes(300)
             .put(40, {255, 0, 255, 255, 255, 255, 255, 255})
             .put(48, {255, 255, 255, 255, 255, 255, 255, 255, 2}),
         3},
        {"run to the end", Bytes(300).fill(100, 200, 255), 99},
        {"no run", Bytes(300).fill(100, 8, 255), 99},
        {"nothing", Bytes(), 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(probed("ULT", c.bytes, 99).channels, c.channels);
    }
}

// A sound header puts the count within its first 25,296 bytes; past 32 MiB none is sought.
TEST(Ult, UltScanLooksThrough32MiBAtMost) {
    constexpr std::size_t reach = 32 << 20;
    for (std::size_t runAt : {reach - 20, reach - 5}) {
        SCOPED_TRACE(runAt);
        Bytes b(reach + 100);
        b.fill(runAt, 9, 255).put(runAt + 9, {3});
        EXPECT_EQ(probed("ULT", b, 99).channels, runAt + 10 <= reach ? 4 : 99);
    }
}

// Records of 32 bytes from offset 49, four of names, then a fifth with a run of three bytes
// 255 starting at byte k (from 1), then one of padding only.
TEST(Ult, UltStopsAtARunOfPaddingInBytes16To32) {
    struct Case {
        int k;
        std::size_t lines;
    } cases[] = {{14, 5}, {15, 5}, {16, 4}, {23, 4}, {30, 4}, {31, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.k);
        Bytes b(49);
        for (int i = 1; i <= 4; ++i) b.add(marked("name " + std::to_string(i), 32));
        std::size_t fifth = b.size();
        b.add(marked("fifth", 32)).fill(fifth + c.k - 1, 3, 255).resize(fifth + 32);
        b.addFill(32, 255).addFill(10, 0);
        auto lines = songText(read("ULT", b));
        EXPECT_EQ(lines.size(), c.lines);
        EXPECT_EQ(lines[3], marked("name 4", 32));
    }
}

TEST(Ult, UltWalkEndsAtTheFileEndOrAfter4095Names) {
    Bytes shortFile(49);
    for (int i = 1; i <= 3; ++i) shortFile.add(marked("name " + std::to_string(i), 32));
    shortFile.add("cut short");
    SongTextBuffer buf = read("ULT", shortFile);
    EXPECT_EQ(songText(buf).size(), 3u);
    EXPECT_TRUE(endMarksFrom(buf, 4));

    Bytes longFile(49);
    for (int i = 1; i <= 4100; ++i) longFile.add(marked("name " + std::to_string(i), 32));
    buf = read("ULT", longFile);
    auto lines = songText(buf);
    ASSERT_EQ(lines.size(), 4095u);
    EXPECT_EQ(lines.back(), marked("name 4095", 32));
    EXPECT_TRUE(endMarksFrom(buf, 4096));
}

} // namespace
} // namespace bw::test

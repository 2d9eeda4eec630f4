/*
 * Feeds hand-made S3M bytes to the header probe and to the song text reader. The first test varies
 * the channel table at offset 64 and checks the count; the second moves the instrument table about
 * and checks how many names come out and that the last is the right one.
 */
#include <gtest/gtest.h>

#include "formats/loader.h"
#include "formats/module_fixtures.h"
#include "formats/probe_expect.h"
#include "formats/song_text_expect.h"

namespace bw::test {
namespace {

TEST(S3m, S3mCountsUpToTheFirstUnusedChannel) {
    auto withTable = [](std::initializer_list<uint8_t> table) {
        Bytes b(200, 255);
        // The lambda returns a Bytes by value, so the local buffer is copied out although put
        // chains on it.
        return b.put(64, table);
    };
    struct Case {
        const char* what;
        Bytes bytes;
        uint8_t channels;
    } cases[] = {
        {"eight used", withTable({0, 1, 2, 3, 4, 5, 6, 7}), 8},
        {"all unused", withTable({}), 1},
        {"byte 64 not tested", withTable({255, 3, 255}), 2},
        {"none unused", withTable({}).fill(64, 33, 0), 32},
    };
    // Byte 64 always counts as one channel, so {255, 3, 255} gives 2, ended by byte 66. The last
    // case clears 33 bytes, one more than the table holds, to show that the count stops at 32.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(probed("S3M", c.bytes, 99).channels, c.channels);
    }
}

// The table lies where the first instrument pointer says (in units of 16 bytes); only the
// low byte of the instrument count counts, and it may exceed 99.
TEST(S3m, S3mTableFromTheFirstInstrumentPointer) {
    auto s3m = [](uint8_t orders, uint16_t count, uint8_t paragraph, int records) {
        Bytes b(64, 'h');
        // Only the first pointer is written, right after the orders: with 5 orders it is at 101,
        // and 255 there puts the table at 4080. The records must therefore follow one another.
        b.put(32, {orders, 0}).u16(34, count).put(96 + orders, {paragraph, 0});
        for (int i = 0; i < records; ++i)
            b.put(paragraph * 16 + 80 * i + 48, marked("ins " + std::to_string(i + 1), 28));
        return b.resize(paragraph * 16 + 80 * records);
    };
    struct Case {
        const char* what;
        Bytes bytes;
        int names;
    } cases[] = {{"no orders", s3m(0, 3, 7, 3), 3},
                 {"table high up", s3m(5, 2, 255, 2), 2},
                 {"forty", s3m(2, 40, 10, 40), 40},
                 {"more than 99", s3m(2, 140, 10, 140), 140},
                 {"count's high byte ignored", s3m(2, 0x0103, 10, 5), 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto lines = songText(read("S3M", c.bytes));
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.names));
        EXPECT_EQ(lines.back(), shown(marked("ins " + std::to_string(c.names), 28)));
    }
}

} // namespace
} // namespace bw::test

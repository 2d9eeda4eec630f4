/*
 * Checks the title and channel count that probeHeader puts into a SongRecord, with the extension
 * choosing the format. Tests go through probed(), which starts a fresh record, sets the extension
 * and a channel count, and returns the record after the probe. The bytes are either whole fixtures
 * or buffers with just the few bytes a case is about, so offsets, field ends and limits are tested
 * one at a time.
 */
#include <gtest/gtest.h>

#include "modules/module_fixtures.h"
#include "modules/probe.h"

namespace bw::test {
namespace {

// channelsBefore is what the record holds before the probe. A value no case expects, such as 99,
// tells a count that was left alone from one that was set, even to 0.
SongRecord probed(std::string_view ext, const Bytes& bytes, uint8_t channelsBefore = 0) {
    SongRecord r;
    r.ext = ext;
    r.channels = channelsBefore;
    probeHeader(bytes.view(), r);
    return r;
}

TEST(Probe, ShowsTitleAndChannelsOfEveryKind) {
    for (const auto& f : everyKind()) {
        SCOPED_TRACE(f.ext);
        SongRecord r = probed(f.ext, f.bytes, 99);
        EXPECT_EQ(r.title.view(), f.title);
        EXPECT_EQ(r.channels, f.channels);
    }
}

// The title field of each kind holds ABC, a zero byte, DEF and then letters past the field's
// end: the kinds that stop at a zero show ABC alone, the others a blank for the zero.
TEST(Probe, TitleFieldLengthAndZeroBytesByKind) {
    struct Case {
        const char* ext;
        std::size_t offset;
        std::size_t length;
        bool endsAtZero;
    } cases[] = {{"MOD", 0, 20, false},  {"S3M", 0, 28, false}, {"STM", 0, 20, false},
                 {"669", 2, 31, false},  {"MTM", 4, 20, true},  {"XM", 17, 20, false},
                 {"ULT", 15, 31, false}, {"FAR", 4, 32, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        Bytes b(2000, 'q');
        // The z bytes run on past the longest field, so a title read one byte too long shows an
        // extra z. For MOD the expected text is ABC DEF and 13 z, then blanks.
        b.fill(c.offset, 40, 'z').put(c.offset, {'A', 'B', 'C', 0, 'D', 'E', 'F'});
        std::string full = "ABC DEF" + std::string(c.length - 7, 'z');
        EXPECT_EQ(probed(c.ext, b).title.view(), shown(c.endsAtZero ? "ABC" : full));
    }
}

TEST(Probe, TitleKeepsControlAndHighBytes) {
    Bytes b(1100);
    b.put(0, {'a', 7, 8, 10, 13, 0xB0, 0xFF, 'z'});
    // A hex escape takes in every hex digit after it, so the letter following \xff must not be
    // one; z ends it.
    EXPECT_EQ(probed("MOD", b).title.view(), shown("a\x07\x08\x0a\x0d\xb0\xffz"));
}

// The first tag byte decides: MCHN gives 4 although its other letters differ from M.K. With F or 4
// the earlier count stays.
TEST(Probe, ModChannelsFromTheTagAt1080) {
    struct Case {
        char tag;
        uint8_t before;
        uint8_t after;
    } cases[] = {{'M', 0, 4}, {'6', 0, 6}, {'8', 0, 8}, {'F', 0, 0}, {'F', 6, 6}, {'4', 8, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.tag) + " before " + std::to_string(c.before));
        Bytes b(1084);
        b.put(1080, {static_cast<uint8_t>(c.tag), 'C', 'H', 'N'});
        EXPECT_EQ(probed("MOD", b, c.before).channels, c.after);
    }
}

TEST(Probe, S3mCountsUpToTheFirstUnusedChannel) {
    // Table entries not given stay 255, that is unused. The lambda returns by value, so the local
    // buffer is copied out.
    auto withTable = [](std::initializer_list<uint8_t> table) {
        Bytes b(200, 255);
        return b.put(64, table);
    };
    // The count starts at 1 because byte 64 is not tested: {255, 3, 255} gives 2. The last case
    // clears 33 bytes to show that the count stops at 32.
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(probed("S3M", c.bytes, 99).channels, c.channels);
    }
}

// Only the value 1 counts as on, so {2, 1} gives 0, and 18 ones give no more than 16.
TEST(Probe, FarCountsTheLeadingChannelsSwitchedOn) {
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

TEST(Probe, ChannelBytesOfMtmAndXmAndFixedCounts) {
    Bytes b(100, 0x5A);
    // XM takes just the low byte at 68, so 0x0120 gives 0x20. The 0x5A filler shows up as 90 if a
    // wrong offset is read.
    b.put(33, {200}).u16(68, 0x0120);
    EXPECT_EQ(probed("MTM", b).channels, 200);
    EXPECT_EQ(probed("XM", b).channels, 0x20);
    EXPECT_EQ(probed("STM", b, 9).channels, 4);
    EXPECT_EQ(probed("669", b, 9).channels, 8);
    EXPECT_EQ(probed("STM", Bytes(), 9).channels, 4);
    EXPECT_EQ(probed("669", Bytes(), 9).channels, 8);
}

TEST(Probe, UltChannelsFollowTheRunOfPadding) {
    // A run takes nine bytes: one of padding, one untested, seven more of padding. The first byte
    // after the run that is not padding holds the count less one, so 5 gives 6. Eight bytes are
    // too few, and a run to the file's end has no count.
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
TEST(Probe, UltScanLooksThrough32MiBAtMost) {
    constexpr std::size_t reach = 32 << 20;
    for (std::size_t runAt : {reach - 20, reach - 5}) {
        SCOPED_TRACE(runAt);
        // The file goes on 100 bytes past the limit, so the limit and not the file's end stops the
        // scan. From reach - 20, run and count byte fit; from reach - 5, the run crosses the
        // limit.
        Bytes b(reach + 100);
        b.fill(runAt, 9, 255).put(runAt + 9, {3});
        EXPECT_EQ(probed("ULT", b, 99).channels, runAt + 10 <= reach ? 4 : 99);
    }
}

// The extension must match whole and in capitals: the bytes are a good MOD, yet "mod" and "MO" get
// a blank title.
TEST(Probe, OtherExtensionsGetBlankTitleAndKeepChannels) {
    for (const char* ext : {"", "TXT", "mod", "Xm", "MO"}) {
        SCOPED_TRACE(ext);
        SongRecord r = probed(ext, modFixture().bytes, 42);
        EXPECT_EQ(r.title.view(), shown(""));
        EXPECT_EQ(r.channels, 42);
    }
}

} // namespace
} // namespace bw::test

#include <gtest/gtest.h>

#include "formats/module_fixtures.h"
#include "formats/probe.h"
#include "formats/probe_expect.h"

namespace bw::test {
namespace {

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
    for (const auto& c : titleFieldCases()) {
        SCOPED_TRACE(c.ext);
        Bytes b(2000, 'q');
        b.fill(c.offset, 40, 'z').put(c.offset, {'A', 'B', 'C', 0, 'D', 'E', 'F'});
        std::string full = "ABC DEF" + std::string(c.length - 7, 'z');
        EXPECT_EQ(probed(c.ext, b).title.view(), shown(c.endsAtZero ? "ABC" : full));
    }
}

TEST(Probe, TitleKeepsControlAndHighBytes) {
    Bytes b(1100);
    b.put(0, {'a', 7, 8, 10, 13, 0xB0, 0xFF, 'z'});
    EXPECT_EQ(probed("MOD", b).title.view(), shown("a\x07\x08\x0a\x0d\xb0\xffz"));
}

TEST(Probe, ChannelBytesOfMtmAndXmAndFixedCounts) {
    Bytes b(100, 0x5A);
    b.put(33, {200}).u16(68, 0x0120);
    EXPECT_EQ(probed("MTM", b).channels, 200);
    EXPECT_EQ(probed("XM", b).channels, 0x20);
    EXPECT_EQ(probed("STM", b, 9).channels, 4);
    EXPECT_EQ(probed("669", b, 9).channels, 8);
    EXPECT_EQ(probed("STM", Bytes(), 9).channels, 4);
    EXPECT_EQ(probed("669", Bytes(), 9).channels, 8);
}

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

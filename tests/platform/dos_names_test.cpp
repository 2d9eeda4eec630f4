/*
 * Tables of file names run through shortName and matchesPattern, one checking the eight-plus-three
 * name made from a real name, the other whether a wildcard pattern takes a real name. The two are
 * tested apart: patterns are matched against the full real name, so "?.MOD" refuses "ab.mod". Each
 * row runs under a trace, so a failure names its input.
 */
#include <gtest/gtest.h>

#include "platform/dos_names.h"

namespace bw {
namespace {

// The last dot splits name from extension, and earlier dots turn into underscores. A name over
// eight bytes keeps seven and gets a tilde, so "abcdefghi" gives "ABCDEFG~"; a long extension is
// just cut to three. Bytes count, not characters: a two-byte UTF-8 letter becomes two underscores.
TEST(ShortName, IsMadeTheWayDosMadeIt) {
    const struct {
        std::string_view real, name, ext;
    } cases[] = {
        {"song.mod", "SONG", "MOD"},
        {"Second Reality.s3m", "SECOND_~", "S3M"},
        {"my.song.xm", "MY_SONG", "XM"},
        {"README", "README", ""},
        {"ABCDEFGH.669", "ABCDEFGH", "669"},
        {"abcdefghi.669", "ABCDEFG~", "669"},
        {"track.module", "TRACK", "MOD"},
        {"trailing.", "TRAILING", ""},
        {"\xC3\xA9t\xC3\xA9.mod", "__T__", "MOD"},
        {"caf\xE9.x\xFFm", "CAF_", "X_M"},
        {"-rf.mod", "-RF", "MOD"},
        {"a;b$(c).s3m", "A;B$(C)", "S3M"},
        {"tab\there.xm", "TAB_HERE", "XM"},
        {"del\x7F.mod", "DEL_", "MOD"},
        {"zz~9.far", "ZZ~9", "FAR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.real);
        ShortName s = shortName(c.real);
        EXPECT_EQ(s.name, c.name);
        EXPECT_EQ(s.ext, c.ext);
    }
}

// A final ".*" or "." also fits a name without a dot, hence "*.*" takes "README".
TEST(MatchesPattern, WildcardsMatchTheWayDosDoesWithoutRegardToCase) {
    const struct {
        std::string_view pattern, name;
        bool matches;
    } cases[] = {
        {"*.MOD", "song.mod", true},
        {"*.MOD", "A.MoD", true},
        {"*.MOD", "song.mod.bak", false},
        {"*.MOD", "songmod", false},
        {"*.MOD", "my.song.mod", true},
        {"*.MOD", "Second Reality.mod", true},
        {"*.XM", "a.xm", true},
        {"*.XM", "a.xmm", false},
        {"?.MOD", "a.mod", true},
        {"?.MOD", "ab.mod", false},
        {"?.MOD", ".mod", false},
        {"S?NG*", "song.mod", true},
        {"S?NG*", "sng.mod", false},
        {"*.*", "README", true},
        {"*.*", "a.b", true},
        {"SONG.*", "song", true},
        {"SONG.*", "song.xm", true},
        {"SONG.*", "songs", false},
        {"*.", "README", true},
        {"*.", "song.mod", false},
        {"*", "anything.at.all", true},
        {"*.669", "tune.669", true},
        {"*.\xC9", "x.\xE9", false}, // only a to z fold
        {"*.\xE9", "x.\xE9", true},
        {"**.MOD", "a.mod", true},
        {"*A*", "bab.xm", true},
        {"", "a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + std::string(c.name));
        EXPECT_EQ(matchesPattern(c.pattern, c.name), c.matches);
    }
}

} // namespace
} // namespace bw

/*
 * Tests how long file names become 8.3 names and how names are matched against wildcard patterns.
 * shortName converts one name by itself, while uniqueShortNames takes a whole table and numbers
 * the names that would collide. Bytes above 7F in the expected names are code page 437 characters.
 * The table tests run in both orders, because a file's short name must not depend on its place,
 * and the pattern tests go through both the direct call and a prepared pattern.
 */
#include <gtest/gtest.h>

#include "catalogue/dos_names.h"

namespace bw {
namespace {

// The last point separates the extension, which is cut to three characters; earlier points and
// blanks are replaced or dropped with the cut. A base of more than eight characters keeps six and
// takes ~1: abcdefghi gives ABCDEF~1. Replaced characters alone bring no tail, as my.song gives
// MY_SONG, and neither does a shortened extension.
TEST(ShortName, AloneIsMadeTheWayDosMadeIt) {
    const struct {
        std::string_view real, name, ext;
    } cases[] = {
        {"song.mod", "SONG", "MOD"},
        {"Second Reality.s3m", "SECOND~1", "S3M"},
        {"my.song.xm", "MY_SONG", "XM"},
        {"README", "README", ""},
        {"ABCDEFGH.669", "ABCDEFGH", "669"},
        {"abcdefghi.669", "ABCDEF~1", "669"},
        {"track.module", "TRACK", "MOD"},
        {"trailing.", "TRAILING", ""},
        {"\xC3\xA9t\xC3\xA9.mod", "\x90T\x90", "MOD"},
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

// "NAME.EXT" as the list shows it, for short tables.
std::vector<std::string> joined(const std::vector<ShortName>& names) {
    std::vector<std::string> out;
    for (const auto& n : names) out.push_back(shortFileName(n.name, n.ext));
    return out;
}

std::vector<ShortName> shortNamesOf(const std::vector<std::string>& real) {
    // The views point into the strings of real, which the caller keeps alive during the call.
    // Results come back in the order of real.
    return uniqueShortNames(std::vector<std::string_view>(real.begin(), real.end()));
}

// Collisions are judged on base and extension together, so a.xm keeps A.XM beside two files that
// want A.MOD. Among colliding names the one already in short form is left alone and the others are
// numbered in byte order: Song.mod gets ~1 and song.mod ~2, since S sorts before s. An entry that
// occurs twice under one real name shares one number.
TEST(UniqueShortNames, NoTwoFilesOfATableLookAlike) {
    // 251 letters and the four characters of the extension make 255 bytes, the usual limit for a
    // file name on Linux.
    const std::string longest = std::string(251, 'a') + ".mod";
    std::vector<std::string> tenAlike, tenShown;
    for (int i = 1; i <= 10; ++i) {
        // The zero in front keeps byte order and number order the same; without it, song 10 would
        // come before song 2 and take its tail.
        tenAlike.push_back("tracker song " + std::string(i < 10 ? "0" : "") + std::to_string(i) +
                           ".xm");
        // A base has eight characters, tail included: ~1 leaves room for the six of TRACKE, ~10
        // for the five of TRACK.
        tenShown.push_back(i < 10 ? "TRACKE~" + std::to_string(i) + ".XM" : "TRACK~10.XM");
    }
    const struct {
        std::string what;
        // shown[i] is the name expected for real[i].
        std::vector<std::string> real, shown;
    } cases[] = {
        {"the file already named so keeps it, the others take tails in byte order",
         {"song.mod", "Song.mod", "SONG.MOD"},
         {"SONG~2.MOD", "SONG~1.MOD", "SONG.MOD"}},
        {"without such a file every one takes a tail",
         {"song.mod", "Song.mod"},
         {"SONG~2.MOD", "SONG~1.MOD"}},
        {"a name alone keeps its base, changed or not", {"Song.mod", "b.xm"}, {"SONG.MOD", "B.XM"}},
        {"long names that share their start",
         {"my favourite song (final mix).mod", "my favourite song (demo).mod", "longname1.xm",
          "longname2.xm"},
         {"MY_FAV~2.MOD", "MY_FAV~1.MOD", "LONGNA~1.XM", "LONGNA~2.XM"}},
        {"the whole name counts: same base, other extension",
         {"a.mod", "A.MOD", "a.xm"},
         {"A~1.MOD", "A.MOD", "A.XM"}},
        {"an extension cut to 3 collides",
         {"track.module", "track.mod"},
         {"TRACK~2.MOD", "TRACK~1.MOD"}},
        {"the tenth tail leaves five characters", tenAlike, tenShown},
        {"the smallest free number, past a name that is already a tail",
         {"SONG~1.MOD", "Song.mod", "song.mod"},
         {"SONG~1.MOD", "SONG~2.MOD", "SONG~3.MOD"}},
        {"UTF-8 with glyphs, capitals where code page 437 has them",
         {"\xC3\x86nima d\xC3\xA9j\xC3\xA0 vu.s3m", "M\xC3\xBCsik.xm",
          "\xC3\xB1"
          "and\xC3\xBA.mod",
          "\xC3\xA7"
          "a.\xC3\xA4\xC3\xB6\xC3\xA5"},
         {"\x92NIMA_~1.S3M", "M\x9ASIK.XM",
          "\xA5"
          "AND\xA3.MOD",
          "\x80"
          "A.\x8E\x99\x8F"}},
        {"characters without a glyph are one _ each",
         {"\xE6\x97\xA5\xE6\x9C\xAC.mod", "\xE2\x82\xACuro.mod", "\xE2\x98\xBA.xm",
          "nb\xC2\xA0sp.xm"},
         {"__.MOD", "_URO.MOD", "_.XM", "NB_SP.XM"}},
        {"each byte that is not UTF-8 is one _",
         {"caf\xE9.x\xFFm", "\xC0\xAF.mod", "ab\xE2\x82.xm", "\xED\xA0\x80x.s3m"},
         {"CAF_.X_M", "__.MOD", "AB__.XM", "___X.S3M"}},
        {"a name of 255 bytes", {longest}, {"AAAAAA~1.MOD"}},
        {"names that are already 8.3",
         {"ABCDEFGH.669", "README", "A-B_C.XM"},
         {"ABCDEFGH.669", "README", "A-B_C.XM"}},
        {"one file found by two patterns keeps one name",
         {"song.mod", "song.mod", "SONG.MOD"},
         {"SONG~1.MOD", "SONG~1.MOD", "SONG.MOD"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(joined(shortNamesOf(c.real)), c.shown);
        // The order of the table does not change who gets which name.
        std::vector<std::string> reversed(c.real.rbegin(), c.real.rend());
        // Reversed along with the input, so that a real name is still compared with the same short
        // name.
        std::vector<std::string> shownReversed(c.shown.rbegin(), c.shown.rend());
        EXPECT_EQ(joined(shortNamesOf(reversed)), shownReversed);
    }
}

// A question mark takes exactly one character, so ?.MOD refuses .mod. A name without a point
// counts as having an empty extension: SONG.* takes song, and *. takes README but not song.mod.
// With *.MOD the last extension has to fit, which lets my.song.mod in and keeps song.mod.bak out.
// An empty pattern does not match a.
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
        // Without a point the star takes any run, the empty one and a point included.
        {"*MOD", "mod", true},
        {"*MOD", "MOD", true},
        {"*MOD", "song.mod", true},
        {"*MOD", "xmod", true},
        {"*MOD", "mod.txt", false},
        {"", "a", false},
    };
    for (const auto& c : cases) {
        // The views are copied into strings because a string_view cannot be joined to a literal
        // with +.
        SCOPED_TRACE(std::string(c.pattern) + " / " + std::string(c.name));
        EXPECT_EQ(matchesPattern(c.pattern, c.name), c.matches);
        // The scan matches every name of a directory against a pattern made ready once.
        EXPECT_EQ(PreparedPattern(c.pattern).matches(c.name), c.matches);
    }
}

} // namespace
} // namespace bw

/*
 * Checks the shipped config/BLURBWRT.CFG itself, so an edit to that file can fail these tests. One
 * test parses its text and looks at the archiver fields and at which names the patterns admit; the
 * other loads the same text as the program's settings and packs a module with the real zip.
 */
#include "batch_fixture.h"

#include <unistd.h>

#include "catalogue/dos_names.h"
#include "settings/settings_parser.h"
#include "settings/settings_reader.h"

namespace bw::test {
namespace {

std::string defaultSettings() {
    return fileBytes(std::filesystem::path(BW_SOURCE_DIR) / "config" / "BLURBWRT.CFG");
}

TEST(DefaultSettings, NameZipWithQuietOptionTheCommonKindsAndNoTail) {
    Settings s;
    ASSERT_TRUE(parseSettings(defaultSettings(), s));
    EXPECT_EQ(s.archiverProgram, "zip");
    EXPECT_EQ(s.archiverOptions, "-q");
    EXPECT_EQ(s.archiverTail, "");
    auto admitted = [&](std::string_view name) {
        // Patterns are numbered from 1, so the bound includes patternCount; one match is enough.
        for (int i = 1; i <= s.patternCount; ++i)
            if (matchesPattern(s.patterns[i].view(), name)) return true;
        return false;
    };
    // Our nine, the commonest formats libopenmpt reads, and packed modules.
    for (const char* name :
         {"a.mod", "a.S3M", "a.stm", "a.669", "a.mtm", "a.xm", "a.ult", "a.far", "a.it", "a.mptm",
          "A.MPTM", "a.med", "a.okt", "a.ptm", "a.amf", "a.dbm", "a.mdl", "a.umx", "a.zip"})
        EXPECT_TRUE(admitted(name)) << name;
    for (const char* name : {"a.txt", "a.mp3", "a.psm", "FILE_ID.DIZ"})
        EXPECT_FALSE(admitted(name)) << name;
}

TEST_F(BatchTest, TheDefaultSettingsPackAModuleWithZip) {
    if (access("/usr/bin/zip", X_OK) != 0) GTEST_SKIP() << "zip is not installed";
    h.writeSettings(defaultSettings());
    readSettings(h.p());
    // The settings name the archiver without a folder, so PATH has to hold /usr/bin, where the
    // skip check found zip.
    h.os.env["PATH"] = "/usr/bin:/bin";
    addModule("tune.mod", tagCompressDelete);
    addModule("other.xm", tagNone);
    EXPECT_FALSE(batch());
    EXPECT_TRUE(exists("tune.zip"));
    EXPECT_FALSE(exists("tune.mod"));
    EXPECT_FALSE(exists("FILE_ID.DIZ"));
    EXPECT_TRUE(h.terminal.messages.empty());
}

} // namespace
} // namespace bw::test

#include "batch_fixture.h"

#include <unistd.h>

#include "settings/settings_parser.h"
#include "settings/settings_reader.h"

namespace bw::test {
namespace {

std::string defaultSettings() {
    return fileBytes(std::filesystem::path(BW_SOURCE_DIR) / "config" / "BLURBWRT.CFG");
}

TEST(DefaultSettings, NameZipWithQuietOptionTheNineKindsZipAndNoTail) {
    Settings s;
    ASSERT_TRUE(parseSettings(defaultSettings(), s));
    EXPECT_EQ(s.archiverProgram, "zip");
    EXPECT_EQ(s.archiverOptions, "-q");
    EXPECT_EQ(s.archiverTail, "");
    const char* patterns[] = {"*.MOD", "*.S3M", "*.STM", "*.669", "*.MTM",
                              "*.XM",  "*.ULT", "*.FAR", "*.IT",  "*.ZIP"};
    ASSERT_EQ(s.patternCount, 10);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(s.patterns[i], patterns[i - 1]) << i;
}

TEST_F(BatchTest, TheDefaultSettingsPackAModuleWithZip) {
    if (access("/usr/bin/zip", X_OK) != 0) GTEST_SKIP() << "zip is not installed";
    h.writeSettings(defaultSettings());
    readSettings(h.p());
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

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "dupes/dupe_files.h"
#include "dupes/dupe_groups.h"
#include "formats/module_fixtures.h"
#include "support/archive_builder.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// Each size of module compared either way: held in memory after one read, or read again
// from the files for the comparisons.
class DupeGroupsBothWays : public testing::TestWithParam<std::size_t> {
  protected:
    DupeGroupsBothWays() {
        settings.patterns[1] = "*.MOD";
        settings.patterns[2] = "*.ZIP";
        settings.patternCount = 2;
    }
    // Every group as its members' names, each marked "=" for the same file or "~" for the
    // same music.
    std::vector<std::vector<std::string>> shown(const DupeFiles& files,
                                                const std::vector<DupeGroup>& groups) {
        std::vector<std::vector<std::string>> all;
        for (const DupeGroup& g : groups) {
            all.emplace_back();
            for (const DupeMember& m : g.members)
                all.back().push_back((m.sameFile ? "=" : "~") + dupeFileName(files[m.file]));
        }
        return all;
    }
    test::TempDir dir; // the current directory while it lives
    Settings settings;
    Os os;
    WorkPool pool{2};
    std::vector<std::string> notices;
    DupeNotice notice = [this](const std::string& name, const std::string& why) {
        notices.push_back(name + ": " + why);
    };
};

// A module rewritten between the walk and its reading, with bytes of its size, is left out of
// its group with a line, and the others keep their group.
TEST_P(DupeGroupsBothWays, AModuleChangedAfterTheWalkIsLeftOutAndNamed) {
    const std::string song = test::modFixture().bytes.str();
    for (const char* name : {"a.mod", "b.mod", "c.mod"}) dir.write(name, song);
    DupeFiles files;
    ASSERT_TRUE(gatherDupeFiles(os, settings, TreeScope::directory, pool, notice, files));
    ASSERT_EQ(files.size(), 3u);

    std::string other = song;
    other[1200] = 7;
    dir.write("b.mod", other);
    fs::last_write_time("b.mod", fs::last_write_time("b.mod") + std::chrono::seconds(5));
    std::vector<DupeGroup> groups;
    EXPECT_FALSE(groupDuplicates(os, files, pool, notice, groups, GetParam()));
    EXPECT_EQ(notices, std::vector<std::string>{"b.mod: changed while it was read; left out"});
    EXPECT_EQ(shown(files, groups), (std::vector<std::vector<std::string>>{{"=a.mod", "=c.mod"}}));
}

// Copies, a packed copy, retitled copies and a near miss with its own retitled copy: the same
// groups, in the walk's order (the list's: modules before zips), whichever way they are
// compared.
TEST_P(DupeGroupsBothWays, CopiesRetitledAndPackedGroupAlike) {
    const std::string song = test::modFixture().bytes.str();
    std::string retitled = song, near = song, nearRetitled;
    retitled.replace(0, 5, "Other");
    near[1200] ^= 1;
    nearRetitled = near;
    nearRetitled.replace(0, 5, "Again");
    dir.write("a.mod", near);
    dir.write("b.mod", song);
    dir.write("c.mod", retitled);
    dir.write("d.zip", test::archiveBytes({{"tune.mod", song}}));
    dir.write("e.mod", song);
    dir.write("f.mod", nearRetitled);
    dir.write("g.zip", test::archiveBytes({{"tune.mod", near}}));
    DupeFiles files;
    ASSERT_TRUE(gatherDupeFiles(os, settings, TreeScope::directory, pool, notice, files));
    std::vector<DupeGroup> groups;
    EXPECT_TRUE(groupDuplicates(os, files, pool, notice, groups, GetParam()));
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(shown(files, groups), (std::vector<std::vector<std::string>>{
                                        {"=a.mod", "~f.mod", "=g.zip: tune.mod"},
                                        {"=b.mod", "~c.mod", "=e.mod", "=d.zip: tune.mod"}}));
}

INSTANTIATE_TEST_SUITE_P(HeldOrReadAgain, DupeGroupsBothWays,
                         testing::Values(dupesHeld, std::size_t{0}),
                         [](const auto& info) { return info.param ? "held" : "readAgain"; });

} // namespace
} // namespace bw

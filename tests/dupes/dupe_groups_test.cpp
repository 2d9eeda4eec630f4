#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "dupes/dupe_files.h"
#include "dupes/dupe_groups.h"
#include "formats/module_fixtures.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// A module rewritten between the walk and its reading, with bytes of its size, is left out of
// its group with a line, and the others keep their group.
TEST(DupeGroups, AModuleChangedAfterTheWalkIsLeftOutAndNamed) {
    test::TempDir dir; // the current directory while it lives
    const std::string song = test::modFixture().bytes.str();
    for (const char* name : {"a.mod", "b.mod", "c.mod"}) dir.write(name, song);
    Settings settings;
    settings.patterns[1] = "*.MOD";
    settings.patternCount = 1;
    Os os;
    WorkPool pool(2);
    std::vector<std::string> notices;
    auto notice = [&](const std::string& name, const std::string& why) {
        notices.push_back(name + ": " + why);
    };
    DupeFiles files;
    ASSERT_TRUE(gatherDupeFiles(os, settings, TreeScope::directory, pool, notice, files));
    ASSERT_EQ(files.size(), 3u);

    std::string other = song;
    other[1200] = 7;
    dir.write("b.mod", other);
    fs::last_write_time("b.mod", fs::last_write_time("b.mod") + std::chrono::seconds(5));
    std::vector<DupeGroup> groups;
    EXPECT_FALSE(groupDuplicates(os, files, pool, notice, groups));
    EXPECT_EQ(notices, std::vector<std::string>{"b.mod: changed while it was read; left out"});
    ASSERT_EQ(groups.size(), 1u);
    std::vector<std::string> names;
    for (const DupeMember& m : groups[0].members) names.push_back(files[m.file].name);
    EXPECT_EQ(names, (std::vector<std::string>{"a.mod", "c.mod"}));
}

} // namespace
} // namespace bw

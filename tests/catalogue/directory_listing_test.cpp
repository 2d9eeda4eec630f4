/*
 * Checks which entries of a real directory are listed and in which order, and that a scan built on
 * the listing gets the same kind of files. The harness provides the module directory; names given
 * to mkfifo and the filesystem calls are relative, so they rely on it being the working directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/time.h>

#include "catalogue/catalogue_fixtures.h"
#include "catalogue/scan.h"
#include "support/harness.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> listedNames(Os& os) {
    std::vector<std::string> names;
    for (const auto& hit : os.listDirectory()) names.push_back(hit.realName);
    return names;
}

// Left out are the hidden file, the pipe, the directory, and links that dangle, loop or lead to a
// directory. A link is judged by its own name: tohidden.mod is listed although its target is
// hidden. Bytes compare as unsigned, which puts B before b and the name starting with C3 last.
TEST(ListDirectory, ListsRegularFilesAndLinksToThemOnlyInByteOrder) {
    test::Harness h;
    h.modules.write("b.mod", "12345");
    h.modules.write("B.mod", "x");
    h.modules.write("\xC3\xA9.mod", "x");
    h.modules.write(".hidden.mod", "x");
    h.modules.write("target.dat", "x");
    ASSERT_EQ(mkfifo("pipe.mod", 0600), 0);
    fs::create_directory("x.mod");
    fs::create_symlink("b.mod", "link.mod");
    fs::create_symlink("nowhere.mod", "dangling.mod");
    fs::create_symlink("loop2.mod", "loop1.mod");
    fs::create_symlink("loop1.mod", "loop2.mod");
    fs::create_symlink("x.mod", "dirlink.mod");
    fs::create_symlink(".hidden.mod", "tohidden.mod");

    EXPECT_EQ(listedNames(h.os),
              (std::vector<std::string>{"B.mod", "b.mod", "link.mod", "target.dat", "tohidden.mod",
                                        "\xC3\xA9.mod"}));
    // A link reports what it points to.
    for (const auto& hit : h.os.listDirectory())
        if (hit.realName == "link.mod") {
            EXPECT_EQ(hit.size, 5);
        }
}

// Names alike in their first eight bytes are told apart by the rest, shorter first.
TEST(ListDirectory, NamesThatShareTheirFirstBytesListInByteOrderToo) {
    test::Harness h;
    for (const char* name : {"collection_z.mod", "collection.mod", "collection_a.mod",
                             "collecti.mod", "collect.mod", "collectionA.mod", "b.mod"})
        h.modules.write(name, "x");

    // The first differing byte decides. After "collection" that is '.' (2E), 'A' (41) or '_' (5F),
    // in this order.
    EXPECT_EQ(listedNames(h.os), (std::vector<std::string>{
                                     "b.mod", "collect.mod", "collecti.mod", "collection.mod",
                                     "collectionA.mod", "collection_a.mod", "collection_z.mod"}));
}

TEST(ListDirectory, APipeNamedLikeAModuleNeitherHangsNorCountsInTheScan) {
    test::Harness h;
    // A blocking open of a pipe for reading waits until a writer comes, so a scan that opened
    // a.mod that way would hang.
    ASSERT_EQ(mkfifo("a.mod", 0600), 0);
    fs::create_directory("b.mod");
    h.modules.write("c.mod", "x");
    test::usePatterns(h.p(), "*.MOD");
    scanDirectory(h.p());
    EXPECT_EQ(test::realNames(h.p()), std::vector<std::string>{"c.mod"});
}

} // namespace
} // namespace bw

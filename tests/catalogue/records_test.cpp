/*
 * Checks that buildList turns table entries 1 to 3 into records 0 to 2 in the same order, with the
 * names copied and the description fields set to a single space, and that releaseAllRecords
 * empties the list again.
 */
#include <gtest/gtest.h>

#include "catalogue/records.h"
#include "support/harness.h"

namespace bw {
namespace {

TEST(BuildList, MakesABlankRecordPerEntryInTableOrder) {
    test::Harness h;
    Program& p = h.p();
    // Entries 2 and 3 are the same on purpose: buildList must not merge them, since a file found
    // by two patterns has a record for each find.
    const char* names[][3] = {
        {"README", "", "README"}, {"SONG", "MOD", "song.mod"}, {"SONG", "MOD", "song.mod"}};
    p.state.fileCount = 3;
    p.table.resize(3);
    for (int k = 1; k <= 3; ++k) {
        p.table[k].name = names[k - 1][0];
        p.table[k].ext = names[k - 1][1];
        p.table[k].realName = names[k - 1][2];
        p.table[k].size = 99;
        p.table[k].tag = tagCompress;
    }
    buildList(p);
    ASSERT_EQ(p.records.size(), 3u);
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        const SongRecord& r = p.records[k - 1];
        EXPECT_EQ(r.name, names[k - 1][0]);
        EXPECT_EQ(r.ext, names[k - 1][1]);
        EXPECT_EQ(r.realName, names[k - 1][2]);
        EXPECT_EQ(r.channels, 0);
        for (auto field :
             {r.title.view(), r.author.view(), r.comment.view(), r.date.view(), r.style.view()})
            EXPECT_EQ(field, " ");
    }
    // Two records for one file found twice: describing one leaves the other alone.
    p.records[1].author = "Purple Motion";
    EXPECT_EQ(p.records[2].author, " ");

    releaseAllRecords(p);
    EXPECT_TRUE(p.records.empty());
}

} // namespace
} // namespace bw

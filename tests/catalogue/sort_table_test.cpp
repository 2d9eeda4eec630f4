/*
 * Checks that sortTable orders entries by extension, then by name, both byte by byte, and is
 * stable. Each case is a list of strings that tableOf turns into a table; after the sort the
 * strings are read back from realName and compared with the expected order. The size field carries
 * each entry's first position, which proves that whole entries move and not just their names.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/sort_table.h"

namespace bw {
namespace {

// "NAME.EXT#n": the short name, and a tag kept in realName to tell equal entries apart.
std::unique_ptr<FileTable> tableOf(const std::vector<std::string>& entries) {
    auto table = std::make_unique<FileTable>();
    // One slot more than there are entries, so the test can see whether the sort reaches past the
    // count it is given.
    table->resize(static_cast<int>(entries.size()) + 1);
    int k = 0;
    for (const auto& e : entries) {
        FileEntry& entry = (*table)[++k];
        // Without a '#', find gives npos and substr takes the whole string.
        std::string shortName = e.substr(0, e.find('#'));
        std::size_t dot = shortName.find('.');
        entry.name = shortName.substr(0, dot);
        // "A" has no point and gets an empty extension; "S.MOD#2" becomes S and MOD.
        entry.ext = dot == std::string::npos ? "" : shortName.substr(dot + 1);
        entry.realName = e;
        // The position in the input, counted from 1.
        entry.size = k;
    }
    return table;
}

TEST(SortTable, OrdersByExtensionThenNameKeepingEqualEntriesInScanOrder) {
    const struct {
        std::string what;
        std::vector<std::string> in, out;
    } cases[] = {
        {"already in order", {"A.669", "B.MOD", "C.XM"}, {"A.669", "B.MOD", "C.XM"}},
        {"reverse order", {"Z.XM", "Y.MOD", "X.MOD", "W.669"}, {"W.669", "X.MOD", "Y.MOD", "Z.XM"}},
        {"module kinds, no extension first",
         {"A.XM", "A.ULT", "A.STM", "A.S3M", "A.MTM", "A.MOD", "A.FAR", "A.669", "A"},
         {"A", "A.669", "A.FAR", "A.MOD", "A.MTM", "A.S3M", "A.STM", "A.ULT", "A.XM"}},
        {"a prefix sorts before the longer name",
         {"SONGS.MOD", "SONG.MOD", "SON.MOD"},
         {"SON.MOD", "SONG.MOD", "SONGS.MOD"}},
        {"extension decides before name", {"A.XM", "Z.MOD", "B"}, {"B", "Z.MOD", "A.XM"}},
        {"byte order: '-', digits, upper, '_', '~', then bytes above 127",
         {"\xC9.MOD", "~A.MOD", "_A.MOD", "A.MOD", "1.MOD", "-.MOD"},
         {"-.MOD", "1.MOD", "A.MOD", "_A.MOD", "~A.MOD", "\xC9.MOD"}},
        {"identical entries stay together in scan order",
         {"S.MOD#1", "A.XM", "S.MOD#2", "B.MOD", "S.MOD#3"},
         {"B.MOD", "S.MOD#1", "S.MOD#2", "S.MOD#3", "A.XM"}},
        {"one entry", {"A.MOD"}, {"A.MOD"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto table = tableOf(c.in);
        // Copied before the sort, to be compared with the same slot afterwards.
        FileEntry beyond = (*table)[static_cast<int>(c.in.size()) + 1];
        sortTable(*table, static_cast<int>(c.in.size()));
        std::vector<std::string> got;
        for (int k = 1; k <= static_cast<int>(c.in.size()); ++k) {
            // For "S.MOD#2", third in its list, the size must still be 3 wherever the entry now
            // stands: find gives index 2, and 1 is added.
            got.push_back((*table)[k].realName);
            // The whole entry moves with its name.
            EXPECT_EQ((*table)[k].size,
                      std::find(c.in.begin(), c.in.end(), got.back()) - c.in.begin() + 1);
        }
        EXPECT_EQ(got, c.out);
        EXPECT_EQ((*table)[static_cast<int>(c.in.size()) + 1].realName, beyond.realName);
    }
}

} // namespace
} // namespace bw

/*
 * Checks that descriptions stay with their files when the file table changes under them. The first
 * test builds records and a table by hand and runs matchRecords alone; the second goes through two
 * real scans with files removed, renamed and added in between. Both reduce the records to pairs of
 * real name and author and compare the whole list, so order counts too. Table entries are numbered
 * from 1 and records from 0, so entry k belongs to records[k - 1].
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/catalogue_fixtures.h"
#include "catalogue/records.h"
#include "catalogue/scan.h"
#include "support/add_file.h"
#include "support/harness.h"

namespace bw {
namespace {

// A record described by the user: its file's real name and the author typed for it.
struct Described {
    std::string real, author;
    bool operator==(const Described&) const = default;
};

void PrintTo(const Described& d, std::ostream* os) {
    *os << "{" << d.real << ", " << d.author << "}";
}

std::vector<Described> describedOf(const Program& p) {
    std::vector<Described> out;
    for (const auto& r : p.records) out.push_back({r.realName, r.author.str()});
    return out;
}

TEST(MatchRecords, EachFileKeepsItsOwnDescriptionWhereverItNowStands) {
    // A single space in after marks a blank record, made for an entry that found no match. No case
    // uses it as an author in before, so it can't be mistaken for a kept one.
    const struct {
        std::string what;
        std::vector<Described> before;
        std::vector<std::string> table;
        std::vector<Described> after;
    } cases[] = {
        {"files that stay",
         {{"a.mod", "A"}, {"b.mod", "B"}},
         {"a.mod", "b.mod"},
         {{"a.mod", "A"}, {"b.mod", "B"}}},
        {"a file that vanished",
         {{"a.mod", "A"}, {"b.mod", "B"}, {"c.mod", "C"}},
         {"a.mod", "c.mod"},
         {{"a.mod", "A"}, {"c.mod", "C"}}},
        {"a new file",
         {{"b.mod", "B"}},
         {"a.mod", "b.mod", "b.zip"},
         {{"a.mod", " "}, {"b.mod", "B"}, {"b.zip", " "}}},
        {"two files swap places",
         {{"a.mod", "A"}, {"b.mod", "B"}},
         {"b.mod", "a.mod"},
         {{"b.mod", "B"}, {"a.mod", "A"}}},
        {"a renamed file is a new one",
         {{"a.mod", "A"}, {"b.mod", "B"}},
         {"b.mod", "c.mod"},
         {{"b.mod", "B"}, {"c.mod", " "}}},
        {"one name found by two patterns",
         {{"s.mod", "first"}, {"s.mod", "second"}},
         {"s.mod", "s.mod"},
         {{"s.mod", "first"}, {"s.mod", "second"}}},
        {"the second pattern dropped",
         {{"s.mod", "first"}, {"s.mod", "second"}},
         {"s.mod"},
         {{"s.mod", "first"}}},
        {"a second pattern added",
         {{"s.mod", "first"}},
         {"s.mod", "s.mod"},
         {{"s.mod", "first"}, {"s.mod", " "}}},
        {"short names alike, real names apart",
         {{"Second Reality.s3m", "SR"}, {"Second Realm.s3m", "Realm"}},
         {"Second Realm.s3m", "Second Reality.s3m"},
         {{"Second Realm.s3m", "Realm"}, {"Second Reality.s3m", "SR"}}},
        {"long names",
         {{std::string(40, 'x') + ".mod", "long"}},
         {"a.mod", std::string(40, 'x') + ".mod"},
         {{"a.mod", " "}, {std::string(40, 'x') + ".mod", "long"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::Harness h;
        Program& p = h.p();
        for (const auto& d : c.before) {
            test::addFile(p, d.real);
            // The author goes on the last record, the one addFile has just added.
            p.records.back().author = d.author;
        }
        // The later scan's table, with every short name told apart from the records' own.
        p.state.fileCount = static_cast<int>(c.table.size());
        p.table.resize(p.state.fileCount);
        for (int k = 1; k <= p.state.fileCount; ++k) {
            storeHit(DirHit{c.table[k - 1], 0, 0}, shortName(c.table[k - 1]), p.table[k]);
            // With N1, N2 and so on in place of the real short names, a match can't come from the
            // short name, and a new record shows which entry it was made from.
            p.table[k].name = "N" + std::to_string(k);
        }
        matchRecords(p);
        EXPECT_EQ(describedOf(p), c.after);
        // A new record is made from its entry.
        for (int k = 1; k <= p.state.fileCount; ++k)
            if (p.records[k - 1].author == " ") {
                // For "a new file", entries 1 and 3 are blank, so records[0] must be named N1 and
                // records[2] N3.
                EXPECT_EQ(p.records[k - 1].name, p.table[k].name);
            }
    }
}

TEST(MatchRecords, ARescanOfAChangedDirectoryKeepsEveryDescriptionWithItsFile) {
    test::Harness h;
    Program& p = h.p();
    for (const char* name : {"b.mod", "c.mod", "d.xm", "gone.mod"}) h.modules.write(name, "x");
    test::usePatterns(p, "*.MOD,*.XM");
    scanDirectory(p);
    // Each author names the file it was typed for, so a record that lands on the wrong file shows
    // up in the comparison.
    for (auto& r : p.records) r.author = "by " + r.realName;

    std::filesystem::remove("gone.mod");
    std::filesystem::rename("d.xm", "a.mod"); // from last place to first
    h.modules.write("b.zip", "x");            // not a pattern
    h.modules.write("e.xm", "x");
    // With this set the scan renews the table but leaves the old records in place, which
    // matchRecords then needs together with the new table. Without it the descriptions would be
    // lost before the matching.
    p.state.rescanning = true;
    scanDirectory(p);
    matchRecords(p);

    // The file once called d.xm comes back blank as a.mod, since its old name is gone. b.mod and
    // c.mod move from records 0 and 1 to 1 and 2 and keep their authors.
    EXPECT_EQ(describedOf(p),
              (std::vector<Described>{
                  {"a.mod", " "}, {"b.mod", "by b.mod"}, {"c.mod", "by c.mod"}, {"e.xm", " "}}));
    for (int k = 1; k <= p.state.fileCount; ++k) {
        // Holds for kept records as well as new ones: both carry the short name and extension of
        // the entry they now stand for.
        EXPECT_EQ(p.records[k - 1].name, p.table[k].name);
        EXPECT_EQ(p.records[k - 1].ext, p.table[k].ext);
    }
}

} // namespace
} // namespace bw

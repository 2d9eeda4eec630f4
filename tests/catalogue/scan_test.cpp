/*
 * Runs scanDirectory over real files in a temporary directory, or over a made-up listing, and
 * checks the table, the records and the totals it leaves. Each test sets the patterns before it
 * scans. The entries come out sorted by extension and then by short name, and a file is listed
 * once for each pattern that matches it. A first scan also makes a record per entry, while a scan
 * with state.rescanning set leaves the records for matchRecords to pair up. A scan that finds
 * nothing ends the program through a ProgramExit, which exitFrom hands back to the test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include "browser/main_screen.h"
#include "browser/panels.h"
#include "catalogue/catalogue_fixtures.h"
#include "catalogue/dos_names.h"
#include "catalogue/records.h"
#include "catalogue/scan.h"
#include "platform/dos_time.h"
#include "support/harness.h"

namespace bw {
namespace {

using test::exitFrom;
using test::realNames;
using test::usePatterns;

// What the tests compare of a table entry: its short name, its extension and the file's real name.
struct Shown {
    std::string name, ext, real;
    bool operator==(const Shown&) const = default;
};

std::vector<Shown> tableOf(const Program& p) {
    std::vector<Shown> out;
    // Entries run from 1 to fileCount; slot 0 is not one of them.
    for (int k = 1; k <= p.state.fileCount; ++k)
        out.push_back({p.table[k].name.str(), p.table[k].ext.str(), p.table[k].realName});
    return out;
}

// GoogleTest finds this by the argument's type and uses it to print a readable entry when a
// comparison fails.
void PrintTo(const Shown& s, std::ostream* os) {
    *os << "{" << s.name << " " << s.ext << " " << s.real << "}";
}

TEST(ScanDirectory, StoresShortNamesBesideRealNamesInTheirOrder) {
    test::Harness h;
    for (const char* name :
         {"song.mod", "Second Reality.s3m", "my.song.xm", "-rf.mod", "a b;$(x) `y`.mod",
          "\xC3\xA9t\xC3\xA9.mod", "README", "A.MoD", "tune.669", "notes.txt"})
        h.modules.write(name, "x");
    usePatterns(h.p(), "*.MOD,*.S3M,*.XM,*.669");
    scanDirectory(h.p());
    // README and notes.txt match no pattern, so ten files give eight entries. In "my.song.xm" the
    // last point starts the extension and the earlier one becomes an underscore. A name too long
    // for eight characters keeps six and gets ~1, as in SECOND~1. The letter é becomes byte 0x90,
    // its capital in code page 437, which sorts after SONG because it is above 127.
    EXPECT_EQ(tableOf(h.p()), (std::vector<Shown>{
                                  {"TUNE", "669", "tune.669"},
                                  {"-RF", "MOD", "-rf.mod"},
                                  {"A", "MOD", "A.MoD"},
                                  {"A_B;$(~1", "MOD", "a b;$(x) `y`.mod"},
                                  {"SONG", "MOD", "song.mod"},
                                  {"\x90T\x90", "MOD", "\xC3\xA9t\xC3\xA9.mod"},
                                  {"SECOND~1", "S3M", "Second Reality.s3m"},
                                  {"MY_SONG", "XM", "my.song.xm"},
                              }));
    ASSERT_EQ(h.p().records.size(), 8u);
    for (int k = 1; k <= 8; ++k) {
        SCOPED_TRACE(k);
        const SongRecord& r = h.p().records[k - 1];
        EXPECT_EQ(r.realName, h.p().table[k].realName);
        EXPECT_EQ(r.name, h.p().table[k].name);
        EXPECT_EQ(r.ext, h.p().table[k].ext);
        EXPECT_EQ(h.p().table[k].tag, tagNone);
    }
}

TEST(ScanDirectory, ShortNamesAreToldApartAgainAfterARescan) {
    test::Harness h;
    for (const char* name : {"my favourite song (final mix).mod", "my favourite song (demo).mod",
                             "Song.mod", "tune.xm"})
        h.modules.write(name, "x");
    usePatterns(h.p(), "*.MOD,*.XM");
    scanDirectory(h.p());
    // The two long names share their first six characters, so they are told apart by number, in
    // the order of their real names: "(demo)" comes before "(final mix)".
    EXPECT_EQ(tableOf(h.p()), (std::vector<Shown>{
                                  {"MY_FAV~1", "MOD", "my favourite song (demo).mod"},
                                  {"MY_FAV~2", "MOD", "my favourite song (final mix).mod"},
                                  {"SONG", "MOD", "Song.mod"},
                                  {"TUNE", "XM", "tune.xm"},
                              }));
    // Record 2 belongs to entry 3, Song.mod, the file that is about to lose its short name.
    h.p().records[2].author = "kept";

    // A file already named SONG.MOD takes that name; the other one gives way.
    h.modules.write("SONG.MOD", "x");
    // Must be set before the second scan, or the description typed above would not survive until
    // the matching. The test also needs a file system that tells upper from lower case, since
    // Song.mod and SONG.MOD have to exist side by side.
    h.p().state.rescanning = true;
    scanDirectory(h.p());
    matchRecords(h.p());
    EXPECT_EQ(tableOf(h.p()), (std::vector<Shown>{
                                  {"MY_FAV~1", "MOD", "my favourite song (demo).mod"},
                                  {"MY_FAV~2", "MOD", "my favourite song (final mix).mod"},
                                  {"SONG", "MOD", "SONG.MOD"},
                                  {"SONG~1", "MOD", "Song.mod"},
                                  {"TUNE", "XM", "tune.xm"},
                              }));
    // Song.mod has moved from entry 3 to entry 4, because SONG.MOD now stands before it. Its
    // record is found by the real name, so it keeps the author while its short name changes from
    // SONG to SONG~1.
    const SongRecord& moved = h.p().records[3];
    EXPECT_EQ(moved.realName, "Song.mod");
    EXPECT_EQ(moved.author, "kept");
    EXPECT_EQ(moved.name, "SONG~1");
}

TEST(ScanDirectory, AFileThatTwoPatternsMatchIsStoredTwiceWithTwoRecords) {
    test::Harness h;
    for (const char* name : {"song.mod", "other.mod", "sax.xm", "zap.s3m"})
        h.modules.write(name, "x");
    usePatterns(h.p(), "*.MOD,S*,*.FAR");
    scanDirectory(h.p());
    // *.MOD gives other.mod and song.mod, S* gives song.mod again and sax.xm, and *.FAR gives
    // nothing. zap.s3m matches none of them. The two finds of song.mod stand together because the
    // table is sorted after all patterns are gathered.
    EXPECT_EQ(realNames(h.p()),
              (std::vector<std::string>{"other.mod", "song.mod", "song.mod", "sax.xm"}));
    EXPECT_EQ(h.p().state.fileCount, 4);
    EXPECT_EQ(h.p().records.size(), 4u);
}

TEST(ScanDirectory, AFileFoundTwiceKeepsOneShortNameBesideOthersThatCollide) {
    test::Harness h;
    for (const char* name : {"song.mod", "Song.mod", "SONG.MOD", "other.mod"})
        h.modules.write(name, "x");
    usePatterns(h.p(), "*.MOD,s*");
    scanDirectory(h.p());
    // Numbers go to files and not to entries: both finds of Song.mod are SONG~1, and song.mod gets
    // ~2 rather than a number for each find. SONG.MOD already is a valid short name and keeps it.
    // other.mod does not match s*, so it is there once.
    EXPECT_EQ(tableOf(h.p()), (std::vector<Shown>{
                                  {"OTHER", "MOD", "other.mod"},
                                  {"SONG", "MOD", "SONG.MOD"},
                                  {"SONG", "MOD", "SONG.MOD"},
                                  {"SONG~1", "MOD", "Song.mod"},
                                  {"SONG~1", "MOD", "Song.mod"},
                                  {"SONG~2", "MOD", "song.mod"},
                                  {"SONG~2", "MOD", "song.mod"},
                              }));
}

TEST(ScanDirectory, FilesWithoutExtensionComeFirst) {
    test::Harness h;
    for (const char* name : {"b.mod", "README", "a.669", "Makefile"}) h.modules.write(name, "x");
    // As in DOS, *.* also matches names that have no point at all, such as README.
    usePatterns(h.p(), "*.*");
    scanDirectory(h.p());
    // An empty extension sorts before any other, so a.669 comes after README although its name is
    // smaller.
    EXPECT_EQ(realNames(h.p()), (std::vector<std::string>{"Makefile", "README", "a.669", "b.mod"}));
}

TEST(ScanDirectory, SumsSizesAndPacksTimeStamps) {
    test::Harness h;
    h.modules.write("a.mod", std::string(1000, 'a'));
    h.modules.write("b.mod", std::string(234, 'b'));
    std::tm tm{};
    // tm_year counts from 1900 and tm_mon from 0, so this is 3 February 2001, 04:05:06 local time;
    // tm_isdst of -1 lets mktime work out summer time. The seconds are even because a DOS time
    // stamp holds them in steps of two.
    tm.tm_year = 2001 - 1900, tm.tm_mon = 1, tm.tm_mday = 3, tm.tm_hour = 4, tm.tm_min = 5,
    tm.tm_sec = 6, tm.tm_isdst = -1;
    // utimes takes the access time first and the modification time second; both are set alike.
    timeval times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
    ASSERT_EQ(utimes("b.mod", times), 0);
    usePatterns(h.p(), "*.MOD");
    scanDirectory(h.p());
    // 1000 bytes of a.mod and 234 of b.mod.
    EXPECT_EQ(h.p().state.totalBytes, 1234);
    EXPECT_EQ(h.p().table[2].size, 234);
    DosTime t = unpackDosTime(h.p().table[2].stamp);
    EXPECT_EQ((std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second}),
              (std::vector<int>{2001, 2, 3, 4, 5, 6}));
    EXPECT_GT(unpackDosTime(h.p().table[1].stamp).year, 2001); // its own time, written now
}

// A listing of made-up files, for sizes no test should write to disk.
class ListingOs : public test::TestOs {
  public:
    // Hands out a copy of hits, so a test fills the list before it scans and the list itself stays
    // unchanged.
    std::vector<DirHit> listDirectory() override { return hits; }
    std::vector<DirHit> hits;
};

TEST(ScanDirectory, KeepsHugeSizesAsTheyAreAndSumsThemIn64Bits) {
    ListingOs os;
    ScriptedTerminal terminal;
    Program p(os, terminal);
    // 5,000,000,000 is too big even for an unsigned 32-bit number, and 2,147,483,648 is one more
    // than a signed one can hold. With the 3 bytes of c.mod the sum is 7,147,483,651, so any
    // narrowing on the way shows up in one of the checks.
    os.hits = {{"a.mod", 5'000'000'000, 0}, {"b.mod", 2'147'483'648, 0}, {"c.mod", 3, 0}};
    usePatterns(p, "*.MOD");
    scanDirectory(p);
    EXPECT_EQ(p.table[1].size, 5'000'000'000);
    EXPECT_EQ(p.table[2].size, 2'147'483'648);
    EXPECT_EQ(p.state.totalBytes, 7'147'483'651);
}

// Two sparse files of 1.5 GB: the total that a 32-bit sum would wrap, shown whole on row 3,
// and each size whole in its row.
TEST(ScanDirectory, TwoSparseFilesOf1Point5GbShowTheirTrueTotal) {
    test::Harness h;
    for (const char* name : {"big1.mod", "big2.mod"}) {
        const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        // ftruncate sets the length without writing data, so the file takes up next to no room
        // where sparse files are supported.
        const bool sized = ftruncate(fd, 1'500'000'000) == 0;
        // Closed before the result is looked at, so that skipping the test leaves no descriptor
        // open.
        close(fd);
        if (!sized) GTEST_SKIP() << "this file system refuses a sparse file of 1.5 GB";
    }
    usePatterns(h.p(), "*.MOD");
    scanDirectory(h.p());
    // More than the 2,147,483,647 that a signed 32-bit total could hold, although each file alone
    // would fit.
    EXPECT_EQ(h.p().state.totalBytes, 3'000'000'000);

    Program& p = h.p();
    // Selects the first entry. Its row, 12, therefore ends in the marker byte 0x11, while row 13
    // ends in a space.
    p.state.currentIndex = 1;
    drawTotals(p);
    drawFileList(p);
    const Screen& s = p.console.screen();
    EXPECT_EQ(test::rowText(s, 3, 1, 44), "Files :      2  Total : 3,000,000,000  bytes");
    // The files were made just now, so the expected date is taken from the entry itself. The list
    // shows the first ten characters of it.
    const std::string date = dateText(p.table[1]).substr(0, 10);
    EXPECT_EQ(test::rowText(s, 12, 1, 42), "    BIG1     MOD 1,500,000,000 " + date + "\x11");
    EXPECT_EQ(test::rowText(s, 13, 1, 42), "    BIG2     MOD 1,500,000,000 " + date + " ");
}

TEST(ScanDirectory, APatternThatMatchesNothingIsPassedOver) {
    test::Harness h;
    h.modules.write("a.xm", "x");
    // One pattern without a match stands before the one that has a match and one after it, so
    // neither may stop the scan or end the program.
    usePatterns(h.p(), "*.MOD,*.XM,*.FAR");
    scanDirectory(h.p());
    EXPECT_EQ(realNames(h.p()), std::vector<std::string>{"a.xm"});
}

// The program's own output is never a module, whatever the patterns; names that only look
// like it are listed.
TEST(ScanDirectory, FileIdDizAndItsBackupsAreNeverListed) {
    // The name counts in any mixture of case, and a backup is that name followed by a point and a
    // number between two tildes.
    const std::vector<std::string> output = {"FILE_ID.DIZ", "file_id.diz", "File_Id.Diz.~1~",
                                             "FILE_ID.DIZ.~12~", "file_id.diz.~3~"};
    // Each of these but song.mod misses the rule by a little: no digits between the tildes, no
    // closing tilde, a letter after the digit, more text at the end, or a different beginning.
    std::vector<std::string> lookalikes = {
        "FILE_ID.DIZ.~~", "FILE_ID.DIZ.~1",   "FILE_ID.DIZ.bak",     "FILE_ID.DIZX",
        "MY_FILE_ID.DIZ", "FILE_ID.DIZ.~1a~", "FILE_ID.DIZ.~1~.mod", "FILE_ID.DI",
        "FILE_ID.DIZ~1~", "song.mod"};
    // The second set reaches for the output by its first letter, its extension and its final
    // tilde, so that it has to be left out for every pattern and not just for *.*.
    for (const char* patterns : {"*.*", "*.*,F*,*.DIZ,*~"}) {
        SCOPED_TRACE(patterns);
        test::Harness h;
        for (const auto& name : output) h.modules.write(name, "x");
        for (const auto& name : lookalikes) h.modules.write(name, "x");
        usePatterns(h.p(), patterns);
        scanDirectory(h.p());
        std::vector<std::string> listed = realNames(h.p());
        std::sort(listed.begin(), listed.end());
        std::vector<std::string> expected = lookalikes;
        // The extra patterns find some of them twice.
        if (std::string_view(patterns) != "*.*") {
            std::vector<std::string> again;
            for (const auto& name : lookalikes)
                for (const char* pattern : {"F*", "*.DIZ", "*~"})
                    if (matchesPattern(pattern, name)) again.push_back(name);
            expected.insert(expected.end(), again.begin(), again.end());
        }
        // Both lists are sorted by real name, since the table's own order follows the short names
        // and is not what is tested here.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listed, expected);
    }
    test::Harness h;
    for (const auto& name : output) h.modules.write(name, "x");
    usePatterns(h.p(), "*.*");
    // A directory that holds nothing but the program's output counts as one without any matching
    // file.
    ProgramExit e = exitFrom([&] { scanDirectory(h.p()); });
    EXPECT_EQ(e.lines.at(0).text, "No file(s) found. Aborting program...");
}

TEST(ScanDirectory, APatternWithoutAPointListsTheNameItEndsIn) {
    test::Harness h;
    for (const char* name : {"mod", "song.mod", "xmod", "mod.txt", "readme"})
        h.modules.write(name, "x");
    // The pattern is held against the whole name, point included, so "mod" and "xmod" match
    // although they have no extension, and mod.txt does not.
    usePatterns(h.p(), "*MOD");
    scanDirectory(h.p());
    std::vector<std::string> listed = realNames(h.p());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"mod", "song.mod", "xmod"}));
}

void writeFiles(const test::TempDir& dir, int n) {
    // Counting from 10000 gives every name five digits, so the files sort in the order they were
    // made. The names are six characters long and need no shortening. For n = 1024 the last one is
    // f11023.mod.
    for (int i = 0; i < n; ++i) dir.write("f" + std::to_string(10000 + i) + ".mod", "");
}

TEST(ScanDirectory, Takes1024FilesWithARecordEach) {
    test::Harness h;
    writeFiles(h.modules, 1024);
    usePatterns(h.p(), "*.MOD");
    scanDirectory(h.p());
    EXPECT_EQ(h.p().state.fileCount, 1024);
    ASSERT_EQ(h.p().records.size(), 1024u);
    EXPECT_EQ(h.p().records.back().realName, "f11023.mod");
    // Entry 1024 and the last record, number 1023, are the same file.
    EXPECT_EQ(h.p().table[1024].realName, "f11023.mod");
}

TEST(ScanDirectory, TakesAnyNumberOfFilesWithARecordEach) {
    const struct {
        std::string what;
        int files, entries;
        std::string patterns;
    } cases[] = {{"3000 files", 3000, 3000, "*.MOD"},
                 {"1500 files found twice", 1500, 3000, "*.MOD,F*"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::Harness h;
        writeFiles(h.modules, c.files);
        usePatterns(h.p(), c.patterns);
        scanDirectory(h.p());
        EXPECT_EQ(h.p().state.fileCount, c.entries);
        ASSERT_EQ(h.p().records.size(), static_cast<std::size_t>(c.entries));
        EXPECT_EQ(h.p().table[c.entries].realName, h.p().records.back().realName);
        // A long list is no cause for a warning: the scan must not ring the terminal's bell.
        EXPECT_EQ(h.terminal.bells, 0);
    }
}

TEST(ScanDirectory, NoMatchingFileEndsTheProgramAndReleasesTheRecords) {
    const struct {
        std::string what;
        bool rescanning;
        const char* file;
    } cases[] = {{"first cycle, empty directory", false, nullptr},
                 {"first cycle, nothing matches", false, "a.txt"},
                 {"later cycle, every module gone", true, "a.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::Harness h;
        if (c.file) h.modules.write(c.file, "x");
        usePatterns(h.p(), "*.MOD");
        h.p().state.rescanning = c.rescanning;
        // Plays the part of records left by an earlier cycle, so that the check for an empty list
        // below proves they were released.
        if (c.rescanning) h.p().records.resize(3);
        // The message has to appear where the cursor stands, column 1 of row 4, and in the
        // attribute set next. Both are read back from the screen after the exit.
        h.p().console.moveCursor(1, 4);
        h.p().console.attr = 79;
        ProgramExit e = exitFrom([&] { scanDirectory(h.p()); });
        // Finding no files is an ordinary end of the program, not a failure.
        EXPECT_EQ(e.code, 0);
        ASSERT_EQ(e.lines.size(), 1u);
        EXPECT_EQ(e.lines[0].text, "No file(s) found. Aborting program...");
        EXPECT_TRUE(h.p().records.empty());
        EXPECT_EQ(test::rowText(h.p().console.screen(), 4, 1, 37),
                  "No file(s) found. Aborting program...");
        EXPECT_EQ(h.p().console.screen().at(1, 4).attr, 79);
    }
}

TEST(ScanDirectory, AnUnreadableDirectoryHasNoMatchingFile) {
    test::Harness h;
    std::filesystem::create_directory("gone");
    std::filesystem::current_path("gone");
    // The path is absolute because the working directory is now the very directory being removed.
    // After this the scan has no directory to read, and must treat that like an empty one.
    std::filesystem::remove(h.modules.path() / "gone");
    usePatterns(h.p(), "*.*");
    ProgramExit e = exitFrom([&] { scanDirectory(h.p()); });
    EXPECT_EQ(e.lines.at(0).text, "No file(s) found. Aborting program...");
}

TEST(ScanDirectory, ALaterScanLeavesTheRecordsToTheMatching) {
    test::Harness h;
    h.modules.write("a.mod", "x");
    usePatterns(h.p(), "*.MOD");
    scanDirectory(h.p());
    h.p().records[0].author = "kept";
    h.p().state.rescanning = true;
    h.modules.write("b.mod", "x");
    scanDirectory(h.p());
    // The table already has two entries while there is still one record. Until matchRecords has
    // run, fileCount must not be used as the number of records.
    EXPECT_EQ(h.p().state.fileCount, 2);
    ASSERT_EQ(h.p().records.size(), 1u);
    EXPECT_EQ(h.p().records[0].author, "kept");
}

} // namespace
} // namespace bw

/*
 * Runs the program over zip archives built on the spot and checks what --list and --json say of
 * the modules inside. Each test fills program.modules, writes settings whose one pattern is *.ZIP,
 * runs, and splits the output with linesOf. Fields are then picked out by tsvFields or sought as
 * raw JSON fragments. Archives and settings must be in place before the run.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "driver/list_reading.h"
#include "driver/program_run.h"
#include "formats/module_fixtures.h"
#include "support/archive_builder.h"

namespace bw {
namespace {

// A packed module is listed with its member's kind, title, channels and names; --json adds
// the member and the archive's FILE_ID.DIZ lines, and the description that one gives back.
TEST(ListPacked, BothFormsGiveTheMembersFieldsAndJsonItsFileIdDiz) {
    test::ProgramRun program;
    const test::ModuleFixture xm = test::xmFixture();
    // The JSON must give these lines without their CR LF but with their leading spaces. The
    // description comes from the same text: the line starting with By gives the author, Released
    // the date, and the last line the style.
    const std::string diz = "XM<12>: \"" + xm.title +
                            "\"\r\n"
                            "         By Purple Motion\r\n"
                            "         Released : 07/30/93\r\n"
                            "         Techno";
    program.modules.write(
        "song.zip", test::archiveBytes({{"velvet.xm", xm.bytes.str()}, {"FILE_ID.DIZ", diz}}));
    // With two modules inside, neither stands for the archive: its kind stays ZIP, the members'
    // names take the place of the song text, and the JSON has no member key.
    program.modules.write("two.zip",
                          test::archiveBytes({{"a.xm", xm.bytes.str()}, {"b.xm", xm.bytes.str()}}));
    program.writeSettings("zip\n\n-q\n\n*.ZIP\n\n\n");

    test::RunResult tsv = program.run({"--list"});
    ASSERT_EQ(tsv.status, 0) << tsv.err;
    std::vector<std::string> lines = test::linesOf(tsv.out);
    ASSERT_EQ(lines.size(), 2u);
    std::string names;
    for (std::size_t k = 0; k < xm.lines.size(); ++k) {
        std::string line = xm.lines[k];
        // On a line of spaces the search gives npos, and npos + 1 wraps to 0, so everything is
        // erased and an empty name remains.
        line.erase(line.find_last_not_of(' ') + 1);
        names += (k ? " | " : "") + line;
    }
    std::string title = xm.title;
    title.erase(title.find_last_not_of(' ') + 1);
    // The size column is that of the zip on disk, not of the module it inflates to.
    const std::string size = std::to_string(program.modules.read("song.zip").size());
    EXPECT_EQ(lines[0], "song.zip\tXM\t" + size + "\t12\t" + title + "\t" + names);
    EXPECT_EQ(test::tsvFields(lines[1])[1], "ZIP");
    EXPECT_EQ(test::tsvFields(lines[1])[5], "a.xm | b.xm");

    test::RunResult json = program.run({"--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    lines = test::linesOf(json.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("\"kind\":\"XM\""), std::string::npos) << lines[0];
    // Matching raw text makes key order and escaping count: the closing ]} pins diz as the last
    // key. The title goes in unescaped and untrimmed, so the fixture's title must hold nothing
    // that JSON escapes.
    EXPECT_NE(lines[0].find("\"author\":\"Purple Motion\",\"style\":\"Techno\","
                            "\"date\":\"07/30/93\",\"member\":\"velvet.xm\","
                            "\"diz\":[\"XM<12>: \\\"" +
                            xm.title +
                            "\\\"\","
                            "\"         By Purple Motion\",\"         Released : 07/30/93\","
                            "\"         Techno\"]}"),
              std::string::npos)
        << lines[0];
    EXPECT_EQ(lines[1].find("\"member\""), std::string::npos) << lines[1];
}

TEST(ListPacked, ATreeListsPackedModulesInItsFolders) {
    test::ProgramRun program;
    const test::ModuleFixture xm = test::xmFixture();
    std::filesystem::create_directories(program.modules.path() / "pop");
    program.modules.write("pop/song.zip", test::archiveBytes({{"velvet.xm", xm.bytes.str()}}));
    program.writeSettings("zip\n\n-q\n\n*.ZIP\n\n\n");
    test::RunResult json = program.run({"--json", "-r"});
    ASSERT_EQ(json.status, 0) << json.err;
    std::vector<std::string> lines = test::linesOf(json.out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"name\":\"pop/song.zip\",\"kind\":\"XM\""), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[0].find("\"member\":\"velvet.xm\""), std::string::npos) << lines[0];
}

// Without a terminal, in the C locale, a member's name reads as in the browser: a name
// flagged UTF-8 and a DOS name in code page 437 are both listed, in UTF-8.
TEST(ListPacked, MemberNamesReadTheSameInTheCLocale) {
    test::ProgramRun program;
    program.env["LC_ALL"] = "C";
    const std::string mod = test::modFixture().bytes.str();
    program.modules.write("flagged.zip", test::zipStored({{"J\xc3\xb6rg.mod", mod}}, true));
    // Byte 94 in code page 437 is the letter that UTF-8 writes as C3 B6, so one expected member
    // name serves both archives, whichever is listed first.
    program.modules.write("dos.zip", test::zipStored({{"J\x94rg.mod", mod}}, false));
    program.writeSettings("zip\n\n-q\n\n*.ZIP\n\n\n");
    test::RunResult json = program.run({"--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    std::vector<std::string> lines = test::linesOf(json.out);
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& line : lines) {
        EXPECT_NE(line.find("\"kind\":\"MOD\""), std::string::npos) << line;
        EXPECT_NE(line.find("\"member\":\"J\xc3\xb6rg.mod\""), std::string::npos) << line;
    }
}

// Sixteen zips of a megabyte that each inflate to a gigabyte, on eight threads: each look
// reads what a MOD's probe and song text read, so the run stays small.
TEST(ListPacked, ArchivesThatInflateFarAreReadOnlyAsFarAsTheKindNeeds) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory back, so the peak says nothing here";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "AddressSanitizer keeps freed memory back, so the peak says nothing here";
#endif
#endif
    test::ProgramRun program;
    program.env["BLURBWRIGHT_THREADS"] = "8";
    // Deflate shrinks data at most about 1032 to 1, so 2^30 zero bytes need some 1,040,000 bytes;
    // the bound below confirms that the archive is really that dense.
    const std::string zip = test::zipOfZeros("huge.mod", std::size_t{1} << 30, 9);
    ASSERT_LT(zip.size(), 1200000u);
    for (int k = 0; k < 16; ++k) program.modules.write("huge" + std::to_string(k) + ".zip", zip);
    program.writeSettings("zip\n\n-q\n\n*.ZIP\n\n\n");
    test::RunResult tsv = program.run({"--list"});
    ASSERT_EQ(tsv.status, 0) << tsv.err;
    EXPECT_EQ(test::linesOf(tsv.out).size(), 16u);
    EXPECT_EQ(test::tsvFields(test::linesOf(tsv.out)[0])[1], "MOD");
    // The limit is 64 MiB for the whole process, a sixteenth of one inflated member, so holding
    // even a single member whole would exceed it.
    EXPECT_LE(tsv.peakKilobytes, 64 * 1024);
    std::printf("peak resident of --list over 16 such zips: %ld KiB\n", tsv.peakKilobytes);
}

} // namespace
} // namespace bw

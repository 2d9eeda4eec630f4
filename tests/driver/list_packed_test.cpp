#include <gtest/gtest.h>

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
    const std::string diz = "XM<12>: \"" + xm.title +
                            "\"\r\n"
                            "         By Purple Motion\r\n"
                            "         Released : 07/30/93\r\n"
                            "         Techno";
    program.modules.write(
        "song.zip", test::archiveBytes({{"velvet.xm", xm.bytes.str()}, {"FILE_ID.DIZ", diz}}));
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
        line.erase(line.find_last_not_of(' ') + 1);
        names += (k ? " | " : "") + line;
    }
    std::string title = xm.title;
    title.erase(title.find_last_not_of(' ') + 1);
    const std::string size = std::to_string(program.modules.read("song.zip").size());
    EXPECT_EQ(lines[0], "song.zip\tXM\t" + size + "\t12\t" + title + "\t" + names);
    EXPECT_EQ(test::tsvFields(lines[1])[1], "ZIP");
    EXPECT_EQ(test::tsvFields(lines[1])[5], "a.xm | b.xm");

    test::RunResult json = program.run({"--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    lines = test::linesOf(json.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("\"kind\":\"XM\""), std::string::npos) << lines[0];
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

} // namespace
} // namespace bw

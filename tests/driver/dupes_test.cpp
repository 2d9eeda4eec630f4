#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "driver/list_reading.h"
#include "driver/program_run.h"
#include "formats/module_fixtures.h"
#include "support/archive_builder.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

const std::string everyPattern =
    "zip\n\n-q\n\n*.MOD,*.S3M,*.STM,*.669,*.MTM,*.XM,*.ULT,*.FAR,*.IT,*.ZIP,*.TXT\n\n\n";

// The bytes with each text replaced by another of its length where it first stands.
std::string swapped(std::string bytes,
                    const std::vector<std::pair<std::string, std::string>>& swaps) {
    for (const auto& [from, to] : swaps) {
        EXPECT_EQ(from.size(), to.size()) << from;
        std::size_t at = bytes.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) bytes.replace(at, from.size(), to);
    }
    return bytes;
}

std::string withByte(std::string bytes, std::size_t at, char b) {
    bytes.at(at) = b;
    return bytes;
}

// One line of a group as --dupes prints it.
std::string line(int group, const std::string& same, const std::string& name,
                 const std::string& member, const std::string& kind, std::size_t size,
                 const std::string& title) {
    return std::to_string(group) + "\t" + same + "\t" + name + "\t" + member + "\t" + kind + "\t" +
           std::to_string(size) + "\t" + title + "\n";
}

std::string trimmed(std::string title) {
    title.erase(title.find_last_not_of(' ') + 1);
    return title;
}

// A Farandole module whose header holds its song text and order table in full, with one
// pattern and one sample, so that its sample's name lies past the patterns.
std::string farModule() {
    test::Bytes b;
    b.put(0, {'F', 'A', 'R', 0xFE}).text(4, "Far Horizon", 40).put(44, {0x0D, 0x0A, 0x1A});
    b.u16(47, 98 + 5 + 771).put(49, {0x10}).fill(50, 4, 1).u16(96, 5).put(98, "hello");
    b.fill(103, 256, 0xFF).u8(103, 0).put(359, {1, 1, 0}).u16(362, 64);
    b.fill(874, 64, 0x11);                // the pattern
    b.put(938, {1, 0, 0, 0, 0, 0, 0, 0}); // sample 0 is there
    b.text(946, "far sample one", 32).u32(978, 16).fill(982, 12, 0).fill(994, 16, 0x40);
    return b.str();
}

struct KindCase {
    std::string ext, bytes;
    // The same module retitled: its title and some of its names, as each kind keeps them.
    std::vector<std::pair<std::string, std::string>> retitle;
    std::size_t musicByte; // a byte of its music, outside every text field
};

std::vector<KindCase> kindCases() {
    const std::string mod = test::modFixture().bytes.str(), s3m = test::s3mFixture().bytes.str();
    const std::string stm = test::stmFixture().bytes.str(), six = test::six69Fixture().bytes.str();
    const std::string mtm = test::mtmFixture().bytes.str(), xm = test::xmFixture().bytes.str();
    const std::string ult = test::ultFixture().bytes.str(), it = test::itFixture().bytes.str();
    return {
        {"mod",
         mod,
         {{"Neon Harbour", "Tide Harbour"},
          {"mod sample 03", "kick drums 03"},
          {"mod sample 31", "snare hits 31"}},
         1100},
        {"s3m",
         s3m,
         {{"Drift Compiler", "Other Compiler"},
          {"DRUMKIT1.SMP", "SNARE_1.SMP "},
          {"s3m instrument 02", "a bass sound!! 02"}},
         s3m.size() - 1},
        {"stm",
         stm,
         {{"Amber Relay", "Ember Relay"}, {"!Scream!", "BMOD2STM"}, {"stm inst 07", "stm kick 07"}},
         stm.size() - 1},
        {"669",
         six,
         {{"Glass Tidewater", "Glass Riverside"},
          {"mmmmmmm", "a poem!"},
          {"669 smp 2", "669 hat 2"}},
         six.size() - 1},
        {"mtm",
         mtm,
         {{"Quartz Lantern", "Quartz Candles"}, {"mtm sample 31", "mtm cymbal 31"}},
         mtm.size() - 1},
        {"xm",
         xm,
         {{"Velvet Circuit", "Velvet Circle!"},
          {"Blurbwright tests", "FastTracker v2.00"},
          {"xm bass 4", "xm solo 4"},
          {"lead loop", "lead hold"}},
         xm.size() - 1},
        {"ult",
         ult,
         {{"Paper Satellites", "Paper Spaceships"},
          {"ult sample 2", "ult string 2"},
          {"SAMPLE3.WAV", "STRING3.WAV"}},
         ult.size() - 1},
        {"far",
         farModule(),
         {{"Far Horizon", "Far Sunrise"}, {"hello", "HELLO"}, {"far sample one", "far sample two"}},
         1000},
        {"it",
         it,
         {{"Nebula Drift", "Nebula Storm"},
          {"line two", "LINE TWO"},
          {"it sample 2", "it chorus 2"},
          {"INSTRUM.ITI", "STRINGS.ITI"},
          {"it instrument 1", "it lead synth 1"}},
         it.size() - 2},
    };
}

// For every kind: a copy is the same file, a copy with its title and names changed the same
// music, and a copy with one byte of its music changed is no duplicate.
TEST(Dupes, EachKindTellsItsTextFromItsMusic) {
    for (const KindCase& c : kindCases()) {
        SCOPED_TRACE(c.ext);
        test::ProgramRun program;
        program.writeSettings(everyPattern);
        const fs::path top = program.modules.path();
        const std::string retitled = swapped(c.bytes, c.retitle);
        ASSERT_LT(c.musicByte, c.bytes.size());
        test::writeFileAt(top / ("a." + c.ext), c.bytes);
        test::writeFileAt(top / ("b." + c.ext), retitled);
        test::writeFileAt(top / ("c." + c.ext),
                          withByte(c.bytes, c.musicByte, c.bytes[c.musicByte] ^ 1));
        test::writeFileAt(top / ("d." + c.ext), c.bytes);
        test::writeFileAt(top / ("e." + c.ext),
                          withByte(retitled, c.musicByte, c.bytes[c.musicByte] ^ 1));
        test::RunResult r = program.run({"--dupes"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::vector<std::string> lines = test::linesOf(r.out);
        ASSERT_EQ(lines.size(), 6u) << r.out; // c and e differ from a in their music alike
        auto fields = [&](std::size_t k) { return test::tsvFields(lines[k]); };
        std::string kind = c.ext;
        for (char& ch : kind) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(fields(0),
                  (std::vector<std::string>{"1", "file", "a." + c.ext, "", kind,
                                            std::to_string(c.bytes.size()), fields(0)[6]}));
        EXPECT_EQ(fields(1)[1] + " " + fields(1)[2], "music b." + c.ext);
        EXPECT_EQ(fields(2)[1] + " " + fields(2)[2], "file d." + c.ext);
        EXPECT_EQ(lines[3], "");
        EXPECT_EQ(fields(4)[0] + " " + fields(4)[1] + " " + fields(4)[2], "2 file c." + c.ext);
        EXPECT_EQ(fields(5)[1] + " " + fields(5)[2], "music e." + c.ext);
        EXPECT_NE(fields(0)[6], fields(1)[6]) << "the retitled copy shows its own title";
    }
}

// The tree of the usual cases: copies in two folders, a hard link, a retitled copy, an XM
// with a renamed instrument, an IT with another message of the same length and one whose
// message's stated length differs, a zip holding the same bytes, a near miss, and two text
// files alike, which are of no kind and so only the same file.
TEST(Dupes, ATreeGivesItsGroupsInTheWalksOrderInBothForms) {
    test::ProgramRun program;
    program.writeSettings(everyPattern);
    const fs::path top = program.modules.path() / "top";
    const test::ModuleFixture mod = test::modFixture(), xm = test::xmFixture(),
                              it = test::itFixture();
    const std::string song = mod.bytes.str();
    test::writeFileAt(top / "pop/song.mod", song);
    test::writeFileAt(top / "rock/song.mod", song);
    fs::create_hard_link(top / "pop/song.mod", top / "linked.mod");
    test::writeFileAt(top / "rock/retitled.mod",
                      swapped(song, {{"Neon Harbour", "Tide Harbour"},
                                     {"mod sample 01", "kick drums 01"},
                                     {"mod sample 02", "snare hits 02"},
                                     {"mod sample 03", "open hihat 03"}}));
    test::writeFileAt(top / "near.mod", withByte(song, 1200, 1));
    test::writeFileAt(top / "velvet.xm", xm.bytes.str());
    test::writeFileAt(top / "other/velvet.xm",
                      swapped(xm.bytes.str(), {{"xm lead 1", "xm pads 1"}}));
    test::writeFileAt(top / "nebula.it", it.bytes.str());
    test::writeFileAt(top / "told.it", swapped(it.bytes.str(), {{"line one", "line won"}}));
    std::string shorter = it.bytes.str();
    shorter[54] = static_cast<char>(shorter[54] - 1); // the message's stated length
    test::writeFileAt(top / "shorter.it", shorter);
    test::writeFileAt(top / "packed.zip", test::archiveBytes({{"tune.mod", song}}));
    test::writeFileAt(top / "a.txt", "the same words\n");
    test::writeFileAt(top / "b.txt", "the same words\n");

    const std::string modTitle = trimmed(mod.title), xmTitle = trimmed(xm.title),
                      itTitle = trimmed(it.title);
    const std::size_t modSize = song.size(), xmSize = xm.bytes.size(), itSize = it.bytes.size();
    test::RunResult r = program.run({"--dupes", "-r", "top"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, line(1, "file", "nebula.it", "", "IT", itSize, itTitle) +
                         line(1, "music", "told.it", "", "IT", itSize, itTitle) + "\n" +
                         line(2, "file", "linked.mod", "", "MOD", modSize, modTitle) +
                         line(2, "file", "packed.zip", "tune.mod", "MOD", modSize, modTitle) +
                         line(2, "music", "rock/retitled.mod", "", "MOD", modSize,
                              "Tide Harbour-------|") +
                         line(2, "file", "rock/song.mod", "", "MOD", modSize, modTitle) + "\n" +
                         line(3, "file", "a.txt", "", "TXT", 15, "") +
                         line(3, "file", "b.txt", "", "TXT", 15, "") + "\n" +
                         line(4, "file", "velvet.xm", "", "XM", xmSize, xmTitle) +
                         line(4, "music", "other/velvet.xm", "", "XM", xmSize, xmTitle));

    test::RunResult json = program.run({"top", "--json", "--dupes", "--recursive"});
    EXPECT_EQ(json.status, 0) << json.err;
    const std::vector<std::string> groups = test::linesOf(json.out);
    ASSERT_EQ(groups.size(), 4u) << json.out;
    const std::string mods = std::to_string(modSize);
    EXPECT_EQ(groups[1],
              "{\"group\":2,\"files\":["
              "{\"name\":\"linked.mod\",\"same\":\"file\",\"kind\":\"MOD\",\"size\":" +
                  mods + ",\"title\":\"" + modTitle +
                  "\"},"
                  "{\"name\":\"packed.zip\",\"member\":\"tune.mod\",\"same\":\"file\","
                  "\"kind\":\"MOD\",\"size\":" +
                  mods + ",\"title\":\"" + modTitle +
                  "\"},"
                  "{\"name\":\"rock/retitled.mod\",\"same\":\"music\",\"kind\":\"MOD\","
                  "\"size\":" +
                  mods +
                  ",\"title\":\"Tide Harbour-------|\"},"
                  "{\"name\":\"rock/song.mod\",\"same\":\"file\",\"kind\":\"MOD\",\"size\":" +
                  mods + ",\"title\":\"" + modTitle + "\"}]}");
    EXPECT_EQ(groups[2], "{\"group\":3,\"files\":["
                         "{\"name\":\"a.txt\",\"same\":\"file\",\"kind\":\"TXT\",\"size\":15,"
                         "\"title\":\"\"},"
                         "{\"name\":\"b.txt\",\"same\":\"file\",\"kind\":\"TXT\",\"size\":15,"
                         "\"title\":\"\"}]}");
}

// Every module member of an archive counts, a pack's too; a member over 64 MiB and an
// archive that cannot be read are named and passed over, and make the status 1. A module
// whose text fields run past its end is compared as a file only.
TEST(Dupes, PacksAreLookedIntoAndWhatCannotBeReadIsNamed) {
    test::ProgramRun program;
    program.writeSettings(everyPattern);
    const fs::path top = program.modules.path();
    const std::string xm = test::xmFixture().bytes.str(), s3m = test::s3mFixture().bytes.str();
    const std::string retitled = swapped(xm, {{"Velvet Circuit", "Velvet Circle!"}});
    test::writeFileAt(top / "velvet.xm", xm);
    test::writeFileAt(top / "drift.s3m", s3m);
    test::writeFileAt(top / "pack.zip",
                      test::archiveBytes({{"one.xm", retitled}, {"two.s3m", s3m}}));
    test::writeFileAt(top / "big.zip", test::zipOfZeros("big.mod", (64u << 20) + 1));
    const std::string whole = test::archiveBytes({{"tune.mod", xm}});
    test::writeFileAt(top / "broken.zip", whole.substr(0, 60) + std::string(200, 'x'));
    // Cut inside the last instrument's name: its text cannot be told from its music.
    const std::size_t cut = xm.find("xm bass 4") + 4;
    test::writeFileAt(top / "cut.xm", xm.substr(0, cut));
    test::writeFileAt(top / "cut2.xm",
                      swapped(xm.substr(0, cut), {{"Velvet Circuit", "Velvet Circle!"}}));
    test::writeFileAt(top / "cut3.xm", xm.substr(0, cut));

    test::RunResult r = program.run({"--dupes"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "blurbwright: big.zip: big.mod: module over 64 MiB; left out\n"
                     "blurbwright: broken.zip: damaged archive\n");
    const std::string title = "Velvet Circuit-----|";
    EXPECT_EQ(r.out,
              line(1, "file", "drift.s3m", "", "S3M", s3m.size(), "Drift Compiler-------------|") +
                  line(1, "file", "pack.zip", "two.s3m", "S3M", s3m.size(),
                       "Drift Compiler-------------|") +
                  "\n" + line(2, "file", "cut.xm", "", "XM", cut, title) +
                  line(2, "file", "cut3.xm", "", "XM", cut, title) + "\n" +
                  line(3, "file", "velvet.xm", "", "XM", xm.size(), title) +
                  line(3, "music", "pack.zip", "one.xm", "XM", xm.size(), "Velvet Circle!-----|"));
}

// A module without a duplicate prints nothing, and that is success.
TEST(Dupes, NoDuplicateIsNoOutputAndSuccess) {
    test::ProgramRun program;
    program.writeSettings(everyPattern);
    test::writeFileAt(program.modules.path() / "only.mod", test::modFixture().bytes.str());
    test::writeFileAt(program.modules.path() / "deep/other.mod", test::s3mFixture().bytes.str());
    test::RunResult r = program.run({"--dupes", "-r"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
}

} // namespace
} // namespace bw

/*
 * Checks that an archive holding a single module is treated as that module: the record takes its
 * member name, kind, title and channels, and the song text is the module's own. An archive is
 * built in memory or by a command-line tool and becomes the single file of a Program in a
 * temporary directory. The probe and the song text load then run on it, and the record and lines
 * are compared with the module fixture's. Other tests cover archives with several modules or none,
 * damage, encryption, foreign descriptions and the cost of a look. Bare names given to tools and
 * mkfifo rely on the temporary directory being the current one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "archives/archive_members.h"
#include "archives/packed.h"
#include "file_id_diz/described_record.h"
#include "file_id_diz/diz_reading.h"
#include "file_id_diz/diz_writing.h"
#include "formats/loader.h"
#include "formats/module_fixtures.h"
#include "formats/module_kind.h"
#include "formats/probe.h"
#include "formats/song_text_expect.h"
#include "reading/file_reading.h"
#include "support/add_file.h"
#include "support/archive_builder.h"
#include "support/run_command.h"
#include "support/scripted_terminal.h"
#include "support/temp_dir.h"

namespace bw::test {
namespace {

namespace fs = std::filesystem;

// A program over a directory holding one archive, as the scan would have left it.
struct OneArchive {
    // The file is written before it is added to the list. Tests that need a tool or mkfifo to make
    // the file pass empty bytes, then replace that placeholder on disk while the list entry stays.
    OneArchive(const std::string& realName, const std::string& bytes) {
        dir.write(realName, bytes);
        addFile(p, realName);
    }
    // The reference points into `p`, so it is valid only as long as this fixture; copy the record
    // to keep it longer. Fields set on p.current() beforehand are what the probe finds.
    SongRecord& probed() {
        probeModuleHeader(p.os, p.current());
        return p.current();
    }
    // Loads afresh at every call, so a second call repeats the look into the archive instead of
    // returning the earlier lines.
    std::vector<std::string> text() {
        loadSongText(p);
        return songText(p.songText);
    }
    // The song text of a file that is no module: blank lines without an end mark.
    bool textIsBlank() {
        // Lines count from 1, and each must be exactly 32 blanks, so a "(cannot open" line or a
        // listed name anywhere makes this false.
        loadSongText(p);
        for (int i = 1; i <= songTextLines; ++i)
            if (p.songText[i].view() != std::string(32, ' ')) return false;
        return true;
    }
    // Declaration order matters: `p` is built from `os` and `terminal`, so they come before it and
    // are destroyed after it, and the directory outlasts all three.
    TempDir dir;
    Os os;
    ScriptedTerminal terminal;
    Program p{os, terminal};
};

// Built at the first call and shared by the tests after that, so it has to stay const.
const ModuleFixture& xm() {
    static const ModuleFixture f = xmFixture();
    return f;
}

// An archive Blurbwright packed: listed in the colour of its module, probed from the member,
// and its FILE_ID.DIZ fills the empty description.
TEST(PackedModule, AnArchiveBlurbwrightWroteGivesBackEveryField) {
    // The title is taken from the module because the last check builds a FILE_ID.DIZ from the
    // probed record, whose title comes from the module, and expects the same bytes.
    SongRecord writer = described("Purple Motion", "Techno", "Assembly 93", "07/30/93");
    writer.title = xm().title;
    const std::string diz = fileIdDizText(writer);
    // The module stands before FILE_ID.DIZ here and after it in the next test, so neither order
    // may matter. The readme must not disturb the choice of module.
    OneArchive one("song.zip", archiveBytes({{"velvet.xm", xm().bytes.str()},
                                             {"FILE_ID.DIZ", diz},
                                             {"readme.txt", "hello"}}));
    SongRecord& r = one.probed();
    EXPECT_EQ(r.member, "velvet.xm");
    EXPECT_EQ(readKind(r), "XM");
    EXPECT_EQ(r.title.view(), xm().title);
    EXPECT_EQ(r.channels, xm().channels);
    EXPECT_EQ(r.author, "Purple Motion");
    EXPECT_EQ(r.style, "Techno");
    EXPECT_EQ(r.comment, "Assembly 93");
    EXPECT_EQ(r.date, "07/30/93");
    EXPECT_EQ(one.text(), xm().lines);
    // Written again, the FILE_ID.DIZ is the same bytes.
    EXPECT_EQ(fileIdDizText(r), diz);
}

// A description of code page 437's letters alone (here "ÄÖÜ") is the user's too.
TEST(PackedModule, AKeptDescriptionIsNotOverwrittenByTheArchives) {
    SongRecord writer = described("Purple Motion", "Techno", "", "07/30/93");
    for (const char* author : {"Corrected Name", "\x8e\x99\x9a"}) {
        SCOPED_TRACE(author);
        OneArchive one("song.zip", archiveBytes({{"FILE_ID.DIZ", fileIdDizText(writer)},
                                                 {"velvet.xm", xm().bytes.str()}}));
        // Has to be set before the probe, since the probe is what would fill an empty description.
        one.p.current().author = author;
        SongRecord& r = one.probed();
        EXPECT_EQ(r.author, author);
        // The archive offers "Techno", yet the style stays blank: one field of the user's keeps
        // the whole description from being filled, not just that field.
        EXPECT_EQ(r.style, " ");
    }
}

TEST(PackedModule, AForeignFileIdDizIsShownAfterTheNamesAndNotRead) {
    const std::string diz = "\xC9\xCD\xCD Velvet Circuit \xCD\xCD\xBB\r\n"
                            "\r\n"
                            "a very long line of a scene release that goes on past the panel\r\n"
                            "\x1a";
    // The name is in lower case here, so finding the description must not depend on its case.
    OneArchive one("song.zip",
                   archiveBytes({{"velvet.xm", xm().bytes.str()}, {"file_id.diz", diz}}));
    SongRecord& r = one.probed();
    EXPECT_EQ(r.author, " ");
    EXPECT_EQ(r.comment, " ");
    std::vector<std::string> expected = xm().lines;
    // Text is cut at 32 characters without regard to words: the 63-character line becomes 32 ("...
    // scene rele") and 31 ("ase that ..."). The empty line is kept, and the closing Ctrl+Z adds no
    // line.
    for (const char* line :
         {"-- the archive's FILE_ID.DIZ --", "\xC9\xCD\xCD Velvet Circuit \xCD\xCD\xBB", "",
          "a very long line of a scene rele", "ase that goes on past the panel"})
        expected.push_back(shown(line));
    EXPECT_EQ(one.text(), expected);
}

// A member of a format libopenmpt reads is a module as well, shown as it is unpacked.
TEST(PackedModule, AMemberLibopenmptReadsIsTheModule) {
    const std::string okt = oktModule({"kick", "bass"}).str();
    SongRecord plain;
    std::vector<std::string> plainText;
    {
        // The loose file sets the expected values. They are copied out because the fixture, and
        // the record probed() refers to, end with this block.
        OneArchive unpacked("tune.okt", okt);
        plain = unpacked.probed();
        plainText = unpacked.text();
    }
    OneArchive one("old.zip", archiveBytes({{"old/tune.okt", okt}}));
    SongRecord& r = one.probed();
    // The member keeps its directory, as this is the name by which it is found in the archive.
    EXPECT_EQ(r.member, "old/tune.okt");
    EXPECT_EQ(readKind(r), "OKT");
    EXPECT_EQ(r.title, plain.title);
    EXPECT_EQ(r.channels, plain.channels);
    EXPECT_EQ(one.text(), plainText);
    // Without this, two empty texts would compare equal and prove nothing.
    EXPECT_FALSE(plainText.empty());
}

TEST(PackedModule, TwoModulesMakeAnArchiveThatListsThem) {
    OneArchive one("two.zip", archiveBytes({{"velvet.xm", xm().bytes.str()},
                                            {"deep/dir/chrome.mod", modFixture().bytes.str()},
                                            {"notes.txt", "x"}}));
    SongRecord& r = one.probed();
    // With two candidates neither is picked, so the kind is the archive's own and the title stays
    // blank.
    EXPECT_TRUE(r.member.empty());
    EXPECT_EQ(readKind(r), "ZIP");
    EXPECT_EQ(r.title.view(), std::string(32, ' '));
    // Names come in archive order with their directories, and notes.txt is left out because it is
    // no module.
    EXPECT_EQ(one.text(),
              (std::vector<std::string>{shown("velvet.xm"), shown("deep/dir/chrome.mod")}));
}

// Names that lead out of the directory, links and devices are never a module: nothing is
// written anywhere, and the archive is a plain file.
TEST(PackedModule, UnsafeMembersAreNeverTheModule) {
    const fs::path outside = fs::temp_directory_path() / "x.mod";
    // A file left by an earlier run would otherwise fail the check at the end.
    fs::remove(outside);
    {
        const std::string zip = archiveBytes({{"../x.mod", xm().bytes.str()},
                                              {"/etc/x.mod", xm().bytes.str()},
                                              {"a/../../x.mod", xm().bytes.str()},
                                              {"..\\x.mod", xm().bytes.str()}});
        // Had the builder cleaned the names, the checks below would pass without testing anything.
        for (const char* name : {"../x.mod", "/etc/x.mod", "a/../../x.mod", "..\\x.mod"})
            ASSERT_NE(zip.find(name), std::string::npos) << name; // stored as they are
        OneArchive one("evil.zip", zip);
        EXPECT_TRUE(one.probed().member.empty());
        EXPECT_TRUE(one.textIsBlank());
        // Counts the directory's entries: evil.zip alone, so a member unpacked beside it would
        // make two.
        EXPECT_EQ(std::distance(fs::directory_iterator(one.dir.path()), {}), 1);
    }
    EXPECT_FALSE(fs::exists(outside));
    {
        // Both names end in .mod, so it must be the type of the entry that rules them out.
        OneArchive links("links.tar",
                         archiveBytes({{"link.mod", "", ArchiveMember::symlink, "/etc/passwd"},
                                       {"null.mod", "", ArchiveMember::device}},
                                      "pax"));
        EXPECT_TRUE(links.probed().member.empty());
        EXPECT_TRUE(links.textIsBlank());
    }
    // A safe module beside them is the one module; so is one that macOS zipped.
    OneArchive two("mixed.zip",
                   archiveBytes({{"../x.mod", xm().bytes.str()},
                                 {"velvet.xm", xm().bytes.str()},
                                 {"__MACOSX/._velvet.xm", std::string("\0\5\x16\7", 4)}}));
    // If either of the other two entries counted as a module there would be more than one, and the
    // member would be empty.
    EXPECT_EQ(two.probed().member, "velvet.xm");
}

TEST(PackedModule, BrokenArchivesShowOneLineAndNeverStopTheProgram) {
    const std::string zip = archiveBytes({{"velvet.xm", xm().bytes.str()}});
    const std::string tgz = archiveBytes({{"velvet.xm", xm().bytes.str()}}, "ustar", {"gzip"});
    struct Case {
        std::string name, bytes, line;
    };
    // The cuts fall at different depths: the tgz is cut at half its length and again after 40
    // bytes. bad.zip has a zip's opening signature but nonsense after it, so it is taken for an
    // archive and then fails.
    const Case cases[] = {
        {"cut.zip", zip.substr(0, 200), "(cannot open: damaged archive)"},
        {"cut.7z", archiveBytes({{"velvet.xm", xm().bytes.str()}}, "7zip").substr(0, 40),
         "(cannot open: damaged archive)"},
        {"bad.zip", "PK\x03\x04" + std::string(100, '\xff'), "(cannot open: damaged archive)"},
        {"cut.tgz", tgz.substr(0, tgz.size() / 2), "(cannot open: damaged archive)"},
        {"cut2.tgz", tgz.substr(0, 40), "(cannot open: damaged archive)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OneArchive one(c.name, c.bytes);
        // The result is not used; the probe runs first to show that it returns normally on damaged
        // input.
        one.probed();
        EXPECT_EQ(one.text(), std::vector<std::string>{shown(c.line)});
    }
}

// A pipe in an archive's place is never opened for reading, and says so.
TEST(PackedModule, AnArchiveThatCannotBeReadSaysWhy) {
    OneArchive one("pipe.zip", "");
    fs::remove(one.dir.path() / "pipe.zip");
    // Nothing opens the other end of the pipe, so a plain blocking open for reading would hang the
    // test here.
    ASSERT_EQ(mkfifo("pipe.zip", 0600), 0);
    EXPECT_TRUE(one.probed().member.empty());
    // The message is 33 characters, one more than a line holds, so it wraps before "file)" instead
    // of being cut inside the word.
    EXPECT_EQ(one.text(),
              (std::vector<std::string>{shown("(cannot open: not a regular"), shown("file)")}));
}

TEST(PackedModule, AnEncryptedModuleSaysSo) {
    if (!haveProgram("zip")) GTEST_SKIP() << "zip is not installed";
    OneArchive one("secret.zip", "");
    fs::remove(one.dir.path() / "secret.zip");
    one.dir.write("velvet.xm", xm().bytes.str());
    ASSERT_EQ(runCommand({"zip", "-q", "-P", "password", "secret.zip", "velvet.xm"}).status, 0);
    // With the loose module gone, what the probe finds can only come from the archive.
    fs::remove(one.dir.path() / "velvet.xm");
    SongRecord& r = one.probed();
    // This encryption covers a member's contents but not its name, so the module is still found
    // while its title cannot be read.
    EXPECT_EQ(r.member, "velvet.xm");
    EXPECT_EQ(r.title.view(), std::string(32, ' '));
    EXPECT_EQ(one.text(), std::vector<std::string>{shown("(cannot open: encrypted)")});
}

// A 7z whose headers are encrypted cannot even be listed: it says so, as for an encrypted
// module.
TEST(PackedModule, ASevenZipOfEncryptedHeadersSaysEncrypted) {
    if (!haveProgram("7z")) GTEST_SKIP() << "7z is not installed";
    OneArchive one("secret.7z", "");
    fs::remove(one.dir.path() / "secret.7z");
    one.dir.write("velvet.xm", xm().bytes.str());
    // The -mhe=on switch encrypts the list of names too, which is why the member is empty below,
    // unlike in the zip.
    ASSERT_EQ(runCommand({"7z", "a", "-bd", "-psecret", "-mhe=on",
                          (one.dir.path() / "secret.7z").string(),
                          (one.dir.path() / "velvet.xm").string()})
                  .status,
              0);
    EXPECT_TRUE(one.probed().member.empty());
    EXPECT_EQ(one.text(), std::vector<std::string>{shown("(cannot open: encrypted)")});
}

// The song text's look into an archive that takes long gives way to a key waiting, and is
// taken up again once that key is dealt with.
TEST(PackedModule, ASlowLookForTheSongTextGivesWayToAKey) {
    // The padding is 1 MiB short of the budget, so the look may finish, but gzip has to be
    // inflated through all of it before the module is reached.
    OneArchive one("slow.tgz",
                   archiveBytes({{"pad.bin", std::string(lookBudget - (1u << 20), '\0')},
                                 {"velvet.xm", xm().bytes.str()}},
                                "ustar", {"gzip"}));
    one.terminal.key(key::down);
    one.text();
    EXPECT_TRUE(one.p.songTextAbandoned);
    // The look only notices the key and leaves it for the program to read.
    EXPECT_TRUE(one.p.console.keyWaiting());
    // Two reads take the queued key off before the second look; a key still waiting would make
    // that look give way as well.
    one.p.console.readKey();
    one.p.console.readKey();
    EXPECT_EQ(one.text().front().substr(0, 9), "xm lead 1");
    EXPECT_FALSE(one.p.songTextAbandoned);
}

// A module member that inflates to a gigabyte costs what the probe and the song text read of
// it, as of a loose file: a MOD's 1,084 bytes, in time and memory.
TEST(PackedModule, AHugeMemberIsReadOnlyAsFarAsNeeded) {
    OneArchive one("bomb.zip", zipOfZeros("bomb.mod", std::size_t{1} << 30));
    const auto start = std::chrono::steady_clock::now();
    ArchiveLook probe = lookForProbe(one.os, "bomb.zip");
    EXPECT_LE(probe.memberBytes.size(), 4096u);
    ArchiveLook text = lookForText(one.os, "bomb.zip");
    EXPECT_LE(text.memberBytes.size(), 4096u);
    // The full size, 1,073,741,824 bytes, is still reported although at most 4,096 bytes of the
    // member are held.
    EXPECT_EQ(text.memberSize, int64_t{1} << 30);
    EXPECT_EQ(one.probed().member, "bomb.mod");
    one.text();
    // The limit covers four steps: the two direct looks, the probe and the song text load.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(PackedModule, ASingleCompressedFileIsItsModule) {
    if (!haveProgram("gzip")) GTEST_SKIP() << "gzip is not installed";
    OneArchive one("nebula.it.gz", "");
    fs::remove(one.dir.path() / "nebula.it.gz");
    one.dir.write("nebula.it", itFixture().bytes.str());
    // gzip replaces nebula.it with nebula.it.gz, so no loose module is left; the placeholder was
    // removed first because gzip does not silently overwrite an existing output file.
    ASSERT_EQ(runCommand({"gzip", "nebula.it"}).status, 0);
    SongRecord& r = one.probed();
    EXPECT_EQ(r.member, "nebula.it");
    EXPECT_EQ(r.title.view(), itFixture().title);
    EXPECT_EQ(r.channels, itFixture().channels);
    EXPECT_EQ(one.text(), itFixture().lines);
}

TEST(PackedModule, PlainFilesOfNoKindStayPlain) {
    // An empty file named .zip counts as plain, not damaged: its text must be blank, with no
    // "(cannot open" line.
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"readme.txt", "just text\r\n"}, {"empty.zip", ""}, {"FILE_ID.DIZ", "XM<04>: x"}}) {
        SCOPED_TRACE(name);
        OneArchive one(name, bytes);
        EXPECT_TRUE(one.probed().member.empty());
        EXPECT_TRUE(one.textIsBlank());
    }
}

TEST(PackedModule, AnLhaArchiveIsRead) {
    // Built in memory, so the test runs without lha installed. The description comes first in the
    // archive, yet its lines are expected after the module's.
    OneArchive one("song.lzh", lhaStored({{"FILE_ID.DIZ", "from the amiga\r\n"},
                                          {"velvet.xm", xm().bytes.str()}}));
    if (haveProgram("lha")) { // the archive is one that lha itself reads
        EXPECT_EQ(runCommand({"lha", "t", "song.lzh"}).status, 0);
    }
    SongRecord& r = one.probed();
    EXPECT_EQ(r.member, "velvet.xm");
    EXPECT_EQ(r.title.view(), xm().title);
    std::vector<std::string> expected = xm().lines;
    expected.push_back(shown(dizShownHeading));
    expected.push_back(shown("from the amiga"));
    EXPECT_EQ(one.text(), expected);
}

TEST(PackedModule, SevenZipAndLhaArchivesAreRead) {
    for (const auto& [tool, archive, args] :
         std::vector<std::tuple<std::string, std::string, std::vector<std::string>>>{
             {"7z", "song.7z", {"7z", "a", "-bd", "song.7z", "velvet.xm"}},
             {"lha", "song.lzh", {"lha", "aq", "song.lzh", "velvet.xm"}}}) {
        SCOPED_TRACE(tool);
        // Moves on to the next tool, where GTEST_SKIP would end the test for both.
        if (!haveProgram(tool.c_str())) continue;
        // The fixture comes before the command because the tool works in its directory and under
        // its file name.
        OneArchive one(archive, "");
        fs::remove(one.dir.path() / archive);
        one.dir.write("velvet.xm", xm().bytes.str());
        const bool made = runCommand(args).status == 0; // lhasa's lha only unpacks
        fs::remove(one.dir.path() / "velvet.xm");
        if (!made) continue;
        SongRecord& r = one.probed();
        EXPECT_EQ(r.member, "velvet.xm");
        EXPECT_EQ(r.title.view(), xm().title);
        EXPECT_EQ(one.text(), xm().lines);
    }
}

} // namespace
} // namespace bw::test

#include "batch_fixture.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include "archives/archive_members.h"
#include "driver/driver.h"
#include "file_id_diz/diz_writing.h"
#include "formats/module_fixtures.h"
#include "formats/probe.h"
#include "reading/file_reading.h"
#include "support/archive_builder.h"
#include "support/run_command.h"

namespace bw::test {
namespace {

using Words = std::vector<std::string>;

// A packed module as Blurbwright left it, probed as the scan's probe would: its description
// comes from its FILE_ID.DIZ.
class PackedBatch : public BatchTest {
  protected:
    void SetUp() override {
        if (!haveProgram("zip")) GTEST_SKIP() << "zip is not installed";
        h.os.env["PATH"] = "/usr/local/bin:/usr/bin:/bin";
        useZip("zip", "-q");
    }
    void useZip(const std::string& program, const std::string& options) {
        h.p().settings.archiverProgram = program;
        h.p().settings.archiverOptions = options;
        h.p().settings.archiverTail = "";
    }
    SongRecord& addPacked(const std::string& archive, const std::string& bytes, TagMark tag) {
        h.modules.write(archive, bytes);
        addFile(h.p(), archive, tag);
        probeModuleHeader(h.p().os, h.p().records.back());
        return h.p().records.back();
    }
    std::string oldDiz() const {
        SongRecord r;
        r.member = "velvet.xm";
        r.memberKind = "XM";
        r.channels = module.channels;
        r.title = module.title;
        r.author = "Purpel Motion";
        r.style = "Techno";
        return fileIdDizText(r);
    }
    std::string zipWithOldDiz() const {
        return archiveBytes({{"velvet.xm", module.bytes.str()},
                             {"FILE_ID.DIZ", oldDiz()},
                             {"readme.txt", "the group's notes"}});
    }
    std::string member(const std::string& archive, const std::string& name) {
        auto bytes = readMember(h.os, archive, name, moduleMemberLimit, unbounded);
        return bytes ? std::string(bytes->begin(), bytes->end()) : "(none)";
    }
    Words directory() const {
        Words names;
        for (const auto& e : std::filesystem::directory_iterator(h.modules.path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    const ModuleFixture module = xmFixture();
};

// One mark and Enter: the archive keeps its module byte for byte and holds the corrected
// FILE_ID.DIZ, which names the module's kind. The delete mark packs only.
TEST_F(PackedBatch, CorrectingADescriptionReplacesOnlyTheFileIdDiz) {
    for (TagMark tag : {tagCompress, tagCompressDelete}) {
        SCOPED_TRACE(int(tag));
        SongRecord& r = addPacked("song.zip", zipWithOldDiz(), tag);
        ASSERT_EQ(r.author, "Purpel Motion");
        r.author = "Purple Motion";
        r.comment = "Assembly 93";
        EXPECT_FALSE(batch());
        EXPECT_EQ(directory(), Words{"song.zip"});
        EXPECT_EQ(member("song.zip", "velvet.xm"), module.bytes.str());
        EXPECT_EQ(member("song.zip", "readme.txt"), "the group's notes");
        const std::string diz = member("song.zip", "FILE_ID.DIZ");
        EXPECT_EQ(diz, fileIdDizText(h.p().records[0]));
        EXPECT_EQ(diz.substr(0, 7), "XM<12>:");
        EXPECT_NE(diz.find("By Purple Motion"), std::string::npos);
        EXPECT_EQ(recordFiles(), Words{"song.zip"});
        forgetFiles();
    }
}

TEST_F(PackedBatch, SevenZipAndLhaTakeTheNewFileIdDizToo) {
    for (const auto& [program, options, archive, make] :
         std::vector<std::tuple<std::string, std::string, std::string, Words>>{
             {"7z", "a -bd", "song.7z", {"7z", "a", "-bd", "song.7z", "velvet.xm"}},
             {"lha", "a", "song.lzh", {"lha", "aq", "song.lzh", "velvet.xm"}}}) {
        SCOPED_TRACE(program);
        if (!haveProgram(program)) continue;
        h.modules.write("velvet.xm", module.bytes.str());
        const bool made = runCommand(make).status == 0; // lhasa's lha only unpacks
        std::filesystem::remove(h.modules.path() / "velvet.xm");
        if (!made) continue;
        useZip(program, options);
        SongRecord& r = addPacked(archive, h.modules.read(archive), tagCompress);
        ASSERT_EQ(r.member, "velvet.xm");
        r.author = "Purple Motion";
        EXPECT_FALSE(batch());
        EXPECT_EQ(directory(), Words{archive});
        EXPECT_EQ(member(archive, "velvet.xm"), module.bytes.str());
        EXPECT_EQ(member(archive, "FILE_ID.DIZ"), fileIdDizText(h.p().records[0]));
        std::filesystem::remove(h.modules.path() / archive);
        forgetFiles();
    }
}

// The archiver runs on a copy: whatever it does wrong, the archive is byte for byte what it
// was, the copy is gone, and a line says why.
TEST_F(PackedBatch, AnArchiverThatFailsOrSpoilsTheCopyLeavesTheArchiveAlone) {
    struct Case {
        std::string body, line;
    };
    const Case cases[] = {
        {"exit 3", "fakearc failed with exit code 3"},
        {"printf 'garbage' > \"$2\"", "song.zip not changed: the new archive cannot be read"},
        {"printf 'other bytes' > velvet.xm; zip -q \"$2\" velvet.xm FILE_ID.DIZ; rm velvet.xm",
         "song.zip not changed: the module in the new archive differs"},
        {"zip -q -d \"$2\" velvet.xm",
         "song.zip not changed: the new archive does not hold the module alone"},
        {"true", "song.zip not changed: the new archive does not hold the new FILE_ID.DIZ"},
        // A copy that reads back only by its local headers, as standard tools do not.
        {"zip -q \"$2\" FILE_ID.DIZ && head -c -22 \"$2\" > t && mv t \"$2\"",
         "song.zip not changed: the new archive cannot be read by its directory"},
        {"zip -q \"$2\" FILE_ID.DIZ && zip -q -d \"$2\" readme.txt",
         "song.zip not changed: the new archive does not hold readme.txt"},
        {"zip -q \"$2\" FILE_ID.DIZ && touch -d 2001-01-01 song.zip",
         "song.zip not changed: it was changed meanwhile"},
        {"kill -9 $$", "fakearc was ended by signal 9"},
    };
    const std::string original = zipWithOldDiz();
    h.os.env["PATH"] = bin.string() + ":/usr/bin:/bin";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        useArchiver("fakearc", c.body, "-q");
        SongRecord& r = addPacked("song.zip", original, tagCompress);
        r.author = "Purple Motion";
        h.terminal.messages.clear();
        h.terminal.key(' ');
        EXPECT_FALSE(batch());
        EXPECT_EQ(h.modules.read("song.zip"), original);
        EXPECT_EQ(directory(), Words{"song.zip"});
        ASSERT_FALSE(h.terminal.messages.empty());
        EXPECT_EQ(h.terminal.messages[0], c.line);
        forgetFiles();
    }
    // The archiver got the copy's full name and FILE_ID.DIZ, without the module.
    EXPECT_EQ(runs().front(), (Words{"-q", ".~song.zip", "FILE_ID.DIZ"}));
}

// A key typed while the archive is read, before the archiver runs, or while the copy is
// checked after it ends the reading: the archive stays as it was, the archiver does not run
// on a half-read archive, and no copy or FILE_ID.DIZ is left.
TEST_F(PackedBatch, AKeyWhileTheArchiveIsReadLeavesItAlone) {
    const std::string original = zipWithOldDiz();
    h.os.env["PATH"] = bin.string() + ":/usr/bin:/bin";
    useArchiver("fakearc", "zip -q \"$2\" FILE_ID.DIZ", "-q");
    const struct {
        bool afterTheRun;
        size_t runs;
        std::string line;
    } cases[] = {
        {false, 0, "song.zip not changed: it was not checked: stopped"},
        {true, 1, "song.zip not changed: the new archive was not checked: stopped"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        SongRecord& r = addPacked("song.zip", original, tagCompress);
        r.author = "Purple Motion";
        h.terminal.keysWhileChecking = 1;
        h.terminal.keyTypedOnlyWhen = [&] { return !c.afterTheRun || !runs().empty(); };
        h.terminal.key(' ');
        EXPECT_FALSE(batch());
        EXPECT_EQ(h.terminal.keysWhileChecking, 0);
        EXPECT_EQ(runs().size(), c.runs);
        EXPECT_EQ(h.modules.read("song.zip"), original);
        EXPECT_EQ(directory(), Words{"song.zip"});
        ASSERT_FALSE(h.terminal.messages.empty());
        EXPECT_EQ(h.terminal.messages[0], c.line);
        h.terminal.messages.clear();
        forgetFiles();
    }
}

// The line says why the module cannot be read.
TEST_F(PackedBatch, AnArchiveWhoseModuleCannotBeReadIsNotTouched) {
    const std::string zip = archiveBytes({{"velvet.xm", module.bytes.str()}});
    h.modules.write("velvet.xm", module.bytes.str());
    ASSERT_EQ(
        runCommand({"zip", "-q", "-j", "-P", "secret", (h.modules.path() / "locked.zip").string(),
                    (h.modules.path() / "velvet.xm").string()})
            .status,
        0);
    std::filesystem::remove(h.modules.path() / "velvet.xm");
    const std::string locked = h.modules.read("locked.zip");
    const struct {
        std::string bytes, why;
    } cases[] = {
        {zip.substr(0, zip.size() / 2), "damaged archive"},
        {locked, "encrypted"},
        {zipOfZeros("velvet.xm", moduleMemberLimit + 1), "module over 64 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        SongRecord& r = addPacked("song.zip", zip, tagCompress);
        ASSERT_EQ(r.member, "velvet.xm");
        h.modules.write("song.zip", c.bytes);
        h.terminal.messages.clear();
        h.terminal.key(' ');
        EXPECT_FALSE(batch());
        EXPECT_EQ(h.modules.read("song.zip"), c.bytes);
        EXPECT_EQ(directory(), (Words{"locked.zip", "song.zip"}));
        ASSERT_FALSE(h.terminal.messages.empty());
        EXPECT_EQ(h.terminal.messages[0],
                  "song.zip not changed: its module cannot be read: " + c.why);
        forgetFiles();
    }
}

// A FILE_ID.DIZ that is a directory, or a second spelling of it in either order, would leave
// an old description beside the new.
TEST_F(PackedBatch, AnArchiveWhoseFileIdDizIsNotOnePlainFileIsNotTouched) {
    h.os.env["PATH"] = bin.string() + ":/usr/bin:/bin";
    useArchiver("fakearc", "zip \"$@\"", "-q");
    const std::string text = "an old group's text\r\n";
    const std::vector<ArchiveMember> cases[] = {
        {{"FILE_ID.DIZ", oldDiz()}, {"file_id.diz", text}},
        {{"file_id.diz", text}, {"FILE_ID.DIZ", oldDiz()}},
        {{"FILE_ID.DIZ/", "", ArchiveMember::directory}},
    };
    for (const auto& extra : cases) {
        SCOPED_TRACE(extra.front().name);
        std::vector<ArchiveMember> members{{"velvet.xm", module.bytes.str()}};
        members.insert(members.end(), extra.begin(), extra.end());
        const std::string zip = archiveBytes(members);
        SongRecord& r = addPacked("song.zip", zip, tagCompress);
        r.author = "Purple Motion";
        h.terminal.messages.clear();
        h.terminal.key(' ');
        EXPECT_FALSE(batch());
        EXPECT_EQ(h.modules.read("song.zip"), zip);
        EXPECT_EQ(directory(), Words{"song.zip"});
        EXPECT_TRUE(runs().empty());
        ASSERT_FALSE(h.terminal.messages.empty());
        EXPECT_EQ(h.terminal.messages[0],
                  "song.zip not changed: its FILE_ID.DIZ is not one plain file");
        forgetFiles();
    }
}

// zip adds FILE_ID.DIZ beside a description spelt otherwise, which then still comes first: such
// an archive is left as it is, before any copy, with a line that names the member.
TEST_F(PackedBatch, AnArchiveWhoseDescriptionIsSpeltOtherwiseIsNotTouched) {
    h.os.env["PATH"] = bin.string() + ":/usr/bin:/bin";
    useArchiver("fakearc", "zip \"$@\"", "-q");
    for (const std::string name : {"file_id.diz", "File_Id.Diz"}) {
        SCOPED_TRACE(name);
        const std::string zip =
            archiveBytes({{"velvet.xm", module.bytes.str()}, {name, "an old group's text\r\n"}});
        SongRecord& r = addPacked("song.zip", zip, tagCompress);
        r.author = "Purple Motion";
        h.terminal.messages.clear();
        h.terminal.key(' ');
        EXPECT_FALSE(batch());
        EXPECT_EQ(h.modules.read("song.zip"), zip);
        EXPECT_EQ(directory(), Words{"song.zip"});
        EXPECT_TRUE(runs().empty());
        ASSERT_FALSE(h.terminal.messages.empty());
        EXPECT_EQ(h.terminal.messages[0],
                  "song.zip not changed: it names its description " + name + ", not FILE_ID.DIZ");
        forgetFiles();
    }
}

// A whole cycle with the default settings: the module packed comes back on the rescan as its
// archive too, with the title, channels, names and description it had.
TEST_F(PackedBatch, WhatABatchPackedComesBackOnTheRescanAsItWas) {
    // Uses the settings file from the source tree in place of the fixture's zip settings, so the
    // test also covers what that file holds.
    h.writeSettings(fileBytes(std::filesystem::path(BW_SOURCE_DIR) / "config/BLURBWRT.CFG"));
    h.modules.write("velvet.xm", module.bytes.str());
    h.terminal.key(key::tab);
    h.terminal.type("Purple Motion");
    h.terminal.keys({key::enter, 'T', 'e', 'c', 'h', 'n', 'o', key::enter, 'A', 's', 's', 'y'});
    // Tab leaves the fields, F1 marks the module, and Enter and y start the batch. The last key
    // moves to the second file, velvet.zip, once the rescan has listed it; the screen checks below
    // need it selected.
    h.terminal.keys({key::tab, key::f1, key::enter, 'y', key::down});
    EXPECT_FALSE(runUntilScriptEnds(h.p()));
    EXPECT_EQ(directory(), (Words{"velvet.xm", "velvet.zip"}));
    ASSERT_EQ(program().state.fileCount, 2);
    const SongRecord& r = program().records[1];
    EXPECT_EQ(r.realName, "velvet.zip");
    EXPECT_EQ(r.member, "velvet.xm");
    EXPECT_EQ(r.title.view(), module.title);
    EXPECT_EQ(r.channels, module.channels);
    EXPECT_EQ(r.author, "Purple Motion");
    EXPECT_EQ(r.style, "Techno");
    EXPECT_EQ(r.comment, "Assy");
    // Columns 5 to 16 hold the name filled up to 8 characters, a blank and the extension: 12 in
    // all.
    EXPECT_EQ(rowText(h.terminal.shown, 12, 5, 16), "VELVET   ZIP");
    EXPECT_EQ(rowText(h.terminal.shown, 5, 48, 59), module.lines[0].substr(0, 12));
}

// An archive that is a symbolic link is updated at its target, the link left as it was; one
// with other names is left alone; the new archive keeps the old one's permissions.
TEST_F(PackedBatch, ALinkedArchiveIsUpdatedAtItsTargetAndOneOfOtherNamesIsLeft) {
    namespace fs = std::filesystem;
    const fs::path dir = h.modules.path();
    fs::create_directories(dir / "store");
    // Run as root, the owner and group are given to the new archive too.
    const bool root = geteuid() == 0;
    // A target in another folder, and one beside the link, in the folder the batch holds.
    for (const std::string target : {"store/real.zip", "real.zip"}) {
        SCOPED_TRACE(target);
        forgetFiles();
        fs::remove(dir / "song.zip");
        h.modules.write(target, zipWithOldDiz());
        fs::permissions(dir / target,
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        if (root) {
            ASSERT_EQ(chown((dir / target).c_str(), 1234, 4321), 0);
        }
        fs::create_symlink(target, dir / "song.zip");
        addFile(h.p(), "song.zip", tagCompress);
        probeModuleHeader(h.p().os, h.p().records.back());
        SongRecord& r = h.p().records.back();
        ASSERT_EQ(r.member, "velvet.xm");
        r.author = "Purple Motion";
        h.terminal.messages.clear();
        EXPECT_FALSE(batch());
        EXPECT_EQ(h.terminal.messages, Words{});
        EXPECT_TRUE(fs::is_symlink(dir / "song.zip"));
        EXPECT_EQ(fs::read_symlink(dir / "song.zip"), target);
        EXPECT_EQ(member(target, "FILE_ID.DIZ"), fileIdDizText(h.p().records[0]));
        EXPECT_EQ(member(target, "velvet.xm"), module.bytes.str());
        EXPECT_EQ(member(target, "readme.txt"), "the group's notes");
        EXPECT_EQ(fs::status(dir / target).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        struct stat st {};
        ASSERT_EQ(stat((dir / target).c_str(), &st), 0);
        if (root) {
            EXPECT_EQ(std::pair(st.st_uid, st.st_gid), std::pair(uid_t{1234}, gid_t{4321}));
        }
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "store"), fs::directory_iterator()), 1);
    EXPECT_EQ(directory(), (Words{"real.zip", "song.zip", "store"}));

    forgetFiles();
    fs::remove(dir / "song.zip");
    SongRecord& twin = addPacked("song.zip", zipWithOldDiz(), tagCompress);
    twin.author = "Purple Motion";
    fs::create_hard_link(dir / "song.zip", dir / "other.zip");
    h.terminal.messages.clear();
    h.terminal.key(' ');
    EXPECT_FALSE(batch());
    EXPECT_EQ(h.modules.read("song.zip"), zipWithOldDiz());
    ASSERT_FALSE(h.terminal.messages.empty());
    EXPECT_EQ(h.terminal.messages[0], "song.zip not changed: it has other names");
}

// A description-only mark writes FILE_ID.DIZ beside the archive, naming the module's kind.
TEST_F(PackedBatch, TheDescriptionOnlyMarkWritesFileIdDizBeside) {
    SongRecord& r = addPacked("song.zip", zipWithOldDiz(), tagDizOnly);
    r.author = "Purple Motion";
    // Read after the probe and before the batch, which must leave the archive as it is and write
    // only beside it.
    const std::string original = h.modules.read("song.zip");
    EXPECT_FALSE(batch());
    EXPECT_EQ(h.modules.read("song.zip"), original);
    EXPECT_EQ(h.modules.read("FILE_ID.DIZ").substr(0, 7), "XM<12>:");
    EXPECT_EQ(h.modules.read("FILE_ID.DIZ"), fileIdDizText(h.p().records[0]));
}

} // namespace
} // namespace bw::test

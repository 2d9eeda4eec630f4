#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/loader.h"
#include "formats/module_fixtures.h"
#include "formats/probe.h"
#include "formats/song_text_expect.h"
#include "reading/file_reading.h"
#include "support/add_file.h"
#include "support/scripted_terminal.h"
#include "support/temp_dir.h"

namespace bw::test {
namespace {

// A program over a directory holding one file, as the scan would have left it.
struct OneFile {
    explicit OneFile(const std::string& realName) { addFile(p, realName); }
    TempDir dir;
    Os os;
    ScriptedTerminal terminal;
    Program p{os, terminal};
};

TEST(LoadSongText, ReadsTheFileByItsRealNameAndTheKindByItsExtension) {
    for (const auto& f : everyKind()) {
        SCOPED_TRACE(f.ext);
        OneFile one("Neon Harbour (final)." + f.ext);
        one.dir.write("Neon Harbour (final)." + f.ext, f.bytes.str());
        for (int i = 1; i <= songTextLines; ++i) one.p.songText[i] = "\x08 left from the last file";
        one.p.state.songScroll = 40;

        loadSongText(one.p);
        EXPECT_EQ(one.p.state.songScroll, 8);
        EXPECT_EQ(songText(one.p.songText), f.lines);
        for (int i = static_cast<int>(f.lines.size()) + 2; i <= songTextLines; ++i)
            ASSERT_EQ(one.p.songText[i].view().substr(1), std::string(31, ' ')) << i;

        probeModuleHeader(one.p.os, one.p.current());
        EXPECT_EQ(one.p.current().title.view(), f.title);
        EXPECT_EQ(one.p.current().channels, f.channels);
    }
}

TEST(LoadSongText, FarShowsTheNoticeWithoutReadingTheFile) {
    OneFile one("gone.far");
    loadSongText(one.p);
    const SongTextBuffer& buf = one.p.songText;
    EXPECT_EQ(buf[1].view(), "     Farandole format");
    EXPECT_EQ(buf[2].view(), "      not supported");
    EXPECT_EQ(buf[3].view(), "    ( Sorry  Zeblin )");
    EXPECT_TRUE(endMarksFrom(buf, 4));
}

TEST(LoadSongText, OtherExtensionsLeaveBlankLinesWithoutEndMark) {
    for (const char* name : {"readme.txt", "readme.mod", "readme"}) {
        SCOPED_TRACE(name);
        OneFile one(name);
        // Kinds compare exactly: a lower-case extension, which no scan gives, is no kind.
        if (one.p.current().ext == "MOD") one.p.current().ext = "mod";
        one.dir.write(name, modFixture().bytes.str());
        loadSongText(one.p);
        for (int i = 1; i <= songTextLines; ++i)
            ASSERT_EQ(one.p.songText[i].view(), shown("")) << i;
    }
}

// A module that cannot be opened says why, on one line where the reason fits and going on in
// the next where it does not; its probe leaves a blank title and the channel count it had.
TEST(LoadSongText, ModuleThatCannotBeOpened) {
    enum How { vanished, directory, fifo, unreadable };
    struct Case {
        How how;
        std::string line, next;
    } cases[] = {{vanished, "(cannot open: No such file or", "directory)"},
                 {directory, "(cannot open: not a regular", "file)"},
                 {fifo, "(cannot open: not a regular", "file)"}, // and no wait for a writer
                 {unreadable, "(cannot open: Permission denied)", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const int end = c.next.empty() ? 2 : 3;
        if (c.how == unreadable && geteuid() == 0) continue; // root may read any file
        OneFile one("song.mod");
        one.dir.write("song.mod", modFixture().bytes.str());
        if (c.how != unreadable) std::filesystem::remove("song.mod");
        if (c.how == directory) std::filesystem::create_directory("song.mod");
        if (c.how == fifo) {
            ASSERT_EQ(mkfifo("song.mod", 0644), 0);
        }
        if (c.how == unreadable)
            std::filesystem::permissions("song.mod", std::filesystem::perms::none);
        one.p.current().channels = 6;

        loadSongText(one.p);
        EXPECT_EQ(one.p.songText[1].view(), shown(c.line));
        if (!c.next.empty()) {
            EXPECT_EQ(one.p.songText[2].view(), shown(c.next));
        }
        EXPECT_TRUE(endMarksFrom(one.p.songText, end));

        probeModuleHeader(one.p.os, one.p.current());
        EXPECT_EQ(one.p.current().title.view(), shown(""));
        EXPECT_EQ(one.p.current().channels, 6);
    }
}

// Large modules are read in pieces as the readers ask, and the probe reads only their head; what
// they show is the same.
TEST(LoadSongText, LargeModulesThroughTheFileSystem) {
    Bytes xm = xmHeader(0, 3);
    addXmInstrument(xm, "big sample", 100000); // passed by its 32-bit length
    addXmInstrument(xm, "found again", 10);
    struct Case {
        const char* ext;
        Bytes bytes;
        uint8_t channels;
        std::size_t lines;
    } cases[] = {
        // The padding run lies far beyond any sound header; every 32 bytes before it are a name.
        {"ULT", Bytes(49).add(marked("one", 32)).addFill(70000, 'u').addFill(9, 255).add({5}), 6,
         1 + 70000 / 32},
        {"XM", xm, 4, 2},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.ext);
        OneFile one(std::string("big.") + c.ext);
        one.dir.write(std::string("big.") + c.ext, c.bytes.str());
        probeModuleHeader(one.p.os, one.p.current());
        EXPECT_EQ(one.p.current().channels, c.channels);
        loadSongText(one.p);
        SongTextBuffer expected;
        readSongText(c.ext, c.bytes.view(), expected);
        EXPECT_EQ(songText(one.p.songText), songText(expected));
        EXPECT_EQ(songText(one.p.songText).size(), c.lines);
    }
}

} // namespace
} // namespace bw::test

#include <gtest/gtest.h>

#include "archives/archive_members.h"
#include "formats/module_fixtures.h"
#include "formats/openmpt_formats.h"
#include "formats/song_text_expect.h"
#include "formats/song_text_lines.h"
#include "libraries/archive_library.h"
#include "libraries/openmpt_library.h"
#include "platform/shared_library.h"
#include "support/archive_builder.h"
#include "support/temp_dir.h"

namespace bw::test {
namespace {

constexpr const char* absent = "libblurbwright-absent.so.0";

// A library is found only when it is there and has every function its table names.
TEST(MissingLibrary, AnAbsentNameOrALibraryWithoutTheFunctionsIsNotFound) {
    EXPECT_FALSE(SharedLibrary(absent).found());
    EXPECT_FALSE(loadLibrary<OpenmptLibrary>(absent));
    EXPECT_FALSE(loadLibrary<ArchiveLibrary>(absent));
    EXPECT_FALSE(loadLibrary<OpenmptLibrary>("libc.so.6"));
    EXPECT_FALSE(loadLibrary<ArchiveLibrary>("libc.so.6"));
    EXPECT_TRUE(loadLibrary<OpenmptLibrary>("libopenmpt.so.0"));
    EXPECT_TRUE(loadLibrary<ArchiveLibrary>("libarchive.so.13"));
}

// Without libopenmpt a module of its formats reads as one it cannot read.
TEST(MissingLibrary, WithoutLibopenmptAModuleHasABlankTitleAndSaysItCannotBeRead) {
    const Bytes ptm = ptmModule("Lagoon Breeze", 5, {"pad", "lead"});
    const auto lib = loadLibrary<OpenmptLibrary>(absent);
    SongRecord r;
    r.channels = 99;
    probeOpenmptWith(lib ? &*lib : nullptr, ptm.view(), r);
    EXPECT_EQ(r.title.str(), shown(""));
    EXPECT_EQ(r.channels, 99);
    SongTextBuffer buf;
    blankSongText(buf);
    ByteView bytes = ptm.view();
    readOpenmptTextWith(nullptr, bytes, buf);
    EXPECT_EQ(songText(buf), (std::vector{shown("(not a module libopenmpt can"), shown("read)")}));
    EXPECT_TRUE(endMarksFrom(buf, 3));

    // The same from the one load a listing makes.
    SongRecord listed;
    listed.channels = 99;
    SongTextBuffer listedText;
    blankSongText(listedText);
    readOpenmptModuleWith(nullptr, ptm.view(), listed, listedText);
    EXPECT_EQ(listed.title.str(), shown(""));
    EXPECT_EQ(listed.channels, 99);
    EXPECT_EQ(songText(listedText), songText(buf));
}

// Without libarchive an archive is a file no format reads, as one that cannot be opened.
TEST(MissingLibrary, WithoutLibarchiveAPackedModuleIsAPlainFile) {
    TempDir dir;
    dir.write("song.zip", archiveBytes({{"velvet.xm", xmFixture().bytes.str()}}));
    Os os;
    const auto reach = [](const KindInfo&, ByteView member) { (void)member.byteAt(4095); };
    EXPECT_TRUE(lookIntoArchive(os, "song.zip", reach).packed());
    const auto lib = loadLibrary<ArchiveLibrary>(absent);
    ArchiveLook look = lookIntoArchiveWith(lib ? &*lib : nullptr, os, "song.zip", reach);
    EXPECT_EQ(look.state, ArchiveLook::notArchive);
    EXPECT_TRUE(look.moduleMembers.empty());
    // A file that cannot be opened still says why.
    EXPECT_EQ(lookIntoArchiveWith(nullptr, os, "gone.zip", reach).state, ArchiveLook::cannotOpen);
}

} // namespace
} // namespace bw::test

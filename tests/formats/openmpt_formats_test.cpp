/*
 * Tests the kind that is read through libopenmpt, from choosing it by the real name's extension to
 * the title, channel count and song text it yields. Most cases build a module in memory, probe it
 * into a SongRecord and read its text into a SongTextBuffer. Unreadable bytes must give a notice
 * in place of names, and a sparse file on disk shows how far into a long file the reading goes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "formats/loader.h"
#include "formats/module_fixtures.h"
#include "formats/module_kind.h"
#include "formats/openmpt_formats.h"
#include "formats/probe.h"
#include "formats/song_text_expect.h"
#include "platform/os.h"
#include "support/temp_dir.h"

namespace bw::test {
namespace {

// The title is kept unpadded and goes through shown() when compared, while the lines are already
// padded to 32 characters.
struct FamilyCase {
    std::string realName;
    Bytes bytes;
    std::string title;
    int channels;
    std::vector<std::string> lines;
};

std::vector<FamilyCase> familyCases() {
    const ModuleFixture it = itFixture();
    // A message line longer than the panel is cut, as every name is; libopenmpt makes each
    // of the message's CR and LF a line break of its own.
    std::vector<std::string> itLines = it.lines;
    itLines[3] = shown("");
    return {
        {"groove.okt",
         oktModule({"bass drum", "snare"}),
         "",
         6,
         {shown("bass drum"), shown("snare")}},
        {"Lagoon.PTM",
         ptmModule("Lagoon Breeze", 5, {"pad", marked("long sample", 28)}),
         "Lagoon Breeze",
         5,
         {shown("pad"), shown(marked("long sample", 28))}},
        // An OpenMPT module is an IT file: its message's lines, samples, then instruments.
        {"nebula.mptm", it.bytes, marked("Nebula Drift", 26), 6, itLines},
    };
}

// A null kind means that neither the extension nor the real name selects a reader.
struct MaybeKind {
    std::string ext, realName;
    const KindInfo* kind;
};

// The extension X matches no kind, so the real name has to select the reader. The count of 99 is a
// marker: if it is still there afterwards, the probe set no channel count.
SongRecord probed(const std::string& realName, const Bytes& bytes) {
    SongRecord r;
    r.realName = realName;
    r.ext = "X";
    r.channels = 99;
    probeHeader(bytes.view(), r);
    return r;
}

TEST(OpenmptFormats, TitleChannelsAndNamesAreWhatLibopenmptReports) {
    for (const auto& c : familyCases()) {
        SCOPED_TRACE(c.realName);
        // Compares addresses, since a kind is identified by its one KindInfo object. A mismatch
        // ends the test, because the reads below assume this kind.
        ASSERT_EQ(findKind("X", c.realName), &openmptKind());
        SongRecord r = probed(c.realName, c.bytes);
        EXPECT_EQ(r.title.str(), shown(c.title));
        EXPECT_EQ(r.channels, c.channels);
        SongTextBuffer buf;
        readSongText(&openmptKind(), c.bytes.view(), buf);
        EXPECT_EQ(songText(buf), c.lines);
        EXPECT_TRUE(endMarksFrom(buf, static_cast<int>(c.lines.size()) + 1));
    }
}

TEST(OpenmptFormats, TheKindComesFromTheRealNamesExtensionAnyCase) {
    // The text after the last dot decides, so x.y.med matches, and a bare okt without a dot does
    // not. The extension mpt is not taken for mptm.
    const MaybeKind cases[] = {
        {"MOD", "song.mod", findKind("MOD")},
        {"OKT", "SONG.OKT", &openmptKind()},
        {"MPT", "a.MpTm", &openmptKind()},
        {"MED", "x.y.med", &openmptKind()},
        {"MPT", "a.mpt", nullptr},
        {"TXT", "notes.txt", nullptr},
        {"", "README", nullptr},
        {"OKT", "okt", nullptr},
    };
    for (const auto& c : cases) EXPECT_EQ(findKind(c.ext, c.realName), c.kind) << c.realName;
    // Listed in a colour of its own.
    for (const auto& kind : moduleKinds()) EXPECT_NE(kind.listAttr, openmptKind().listAttr);
}

TEST(OpenmptFormats, WhatLibopenmptCannotReadHasABlankTitleAndSaysSo) {
    const Bytes ptm = ptmModule("Lagoon Breeze", 5, {"pad", "lead"});
    // The header's 608 bytes and two 80-byte sample records end at 768. That is already a multiple
    // of 16, so the pattern starts right there and a cut from 768 on loses pattern rows but no
    // names.
    const std::size_t namesEnd = 608 + 2 * 80;
    // The whole sentence is longer than a 32-character line, so it is broken between words into
    // two.
    const std::vector<std::string> notice = {shown("(not a module libopenmpt can"), shown("read)")};
    Bytes noise;
    noise.fill(0, 3000, 0x55);
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"an .med of other bytes", noise},
        {"an empty file", Bytes{}},
        {"a PolyTracker header cut before its sample records", Bytes(ptm).resize(namesEnd - 1)}};
    // Each case goes by the name song.med, the PolyTracker bytes too: the extension picks the
    // libopenmpt kind, and the content decides whether it can be read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SongRecord r = probed("song.med", c.bytes);
        EXPECT_EQ(r.title.str(), shown(""));
        EXPECT_EQ(r.channels, 99); // kept
        SongTextBuffer buf;
        readSongText(&openmptKind(), c.bytes.view(), buf);
        EXPECT_EQ(songText(buf), notice);
        EXPECT_TRUE(endMarksFrom(buf, 3));
    }
    // Every cut of the file shows all of it or says it cannot be read.
    for (std::size_t n = 0; n <= ptm.size(); ++n) {
        Bytes cut = Bytes(ptm).resize(n);
        SongRecord r = probed("song.ptm", cut);
        SongTextBuffer buf;
        readSongText(&openmptKind(), cut.view(), buf);
        if (n < namesEnd) {
            // ASSERT stops at the first bad length, which is printed, instead of repeating the
            // failure for each later cut.
            ASSERT_EQ(songText(buf), notice) << n;
        } else {
            ASSERT_EQ(r.title.str(), shown("Lagoon Breeze")) << n;
            ASSERT_EQ(songText(buf), (std::vector{shown("pad"), shown("lead")})) << n;
        }
    }
}

// A file of 2 GB, all hole but an Oktalyzer start and a SAMP chunk far into it, behind one
// long chunk of no known kind: libopenmpt is given 64 MiB of it, no more.
TEST(OpenmptFormats, OnlyTheFirst64MiBAreRead) {
    TempDir dir;
    constexpr off_t mebibyte = off_t{1} << 20;
    // One offset lies inside the 64 MiB limit and the other beyond it, so the same names must be
    // found in the first file and missed in the second.
    for (off_t sampAt : {32 * mebibyte, 80 * mebibyte}) {
        SCOPED_TRACE(sampAt / mebibyte);
        Bytes head = oktStart();
        addChunk(head, "JUNK", 0);
        // The chunk was added with length 0, so its length field is the last 4 bytes of the head.
        // Stretching it makes the next chunk start exactly at sampAt: the head is 32 bytes, so for
        // 32 MiB the field holds 33554432 - 32 = 33554400.
        head.u32be(head.size() - 4, static_cast<uint32_t>(sampAt - off_t(head.size())));
        Bytes samples;
        addOktSamples(samples, {"far away", "further"});
        int fd = open("far.okt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        // Setting the size first leaves everything but the two written pieces as a hole. A short
        // write counts as a failure too, and the descriptor is closed before the test may skip.
        bool written =
            ftruncate(fd, off_t{2} << 30) == 0 &&
            pwrite(fd, head.span().data(), head.size(), 0) == ssize_t(head.size()) &&
            pwrite(fd, samples.span().data(), samples.size(), sampAt) == ssize_t(samples.size());
        close(fd);
        if (!written) GTEST_SKIP() << "this file system refuses a sparse file of 2 GB";

        Os os;
        auto start = std::chrono::steady_clock::now();
        auto file = os.openModuleHead("far.okt", openmptKind().reach.head);
        ASSERT_TRUE(file->ok());
        SongTextBuffer buf;
        readSongText(&openmptKind(), file->view(), buf);
        const auto took = std::chrono::steady_clock::now() - start;
        // Cut off before its SAMP chunk, the file still reads as a module, so the text beyond the
        // limit is empty and not the notice.
        if (sampAt < 64 * mebibyte)
            EXPECT_EQ(songText(buf), (std::vector{shown("far away"), shown("further")}));
        else
            EXPECT_EQ(songText(buf), std::vector<std::string>{});
        // The time covers opening as well as reading.
        EXPECT_LT(took, std::chrono::seconds(1));
    }
}

} // namespace
} // namespace bw::test

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "formats/loader.h"
#include "formats/module_fixtures.h"
#include "formats/probe.h"
#include "formats/song_text_expect.h"
#include "platform/os.h"
#include "support/temp_dir.h"

namespace bw::test {
namespace {

constexpr off_t twoGigabytes = off_t{2} << 30;

// Peak resident memory of this process so far, in kilobytes.
long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A file of `size` bytes that holds `head` at its start, `tail` at `tailAt` and a hole
// everywhere else: it costs no disk, but each page a reader touches costs memory.
bool writeSparse(const std::string& name, const Bytes& head, off_t size, const Bytes& tail,
                 off_t tailAt) {
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = ftruncate(fd, size) == 0 &&
              pwrite(fd, head.span().data(), head.size(), 0) == static_cast<ssize_t>(head.size());
    if (ok && tail.size() > 0)
        ok = pwrite(fd, tail.span().data(), tail.size(), tailAt) ==
             static_cast<ssize_t>(tail.size());
    close(fd);
    return ok;
}

// An XM of two gigabytes, nearly all of it one instrument's sample data in a hole: the walk
// seeks over the data to the next instrument at the very end, or stops where a sample's
// length runs past the end, reading only the headers.
TEST(HugeModule, AnXmOfTwoGigabytesOfSampleDataLoadsInBoundedTimeAndMemory) {
    TempDir dir;
    constexpr off_t lastAt = twoGigabytes - 33;
    const struct {
        const char* what;
        uint32_t sampleLength;
        std::vector<std::string> lines;
    } cases[] = {
        {"the next instrument after 2 GB of data",
         static_cast<uint32_t>(lastAt - 336 - 263 - 40),
         {shown("huge lead"), shown("tail end")}},
        {"a sample longer than the file", 0xFFFFFFFF, {shown("huge lead")}},
    };
    const long before = peakKilobytes();
    double slowest = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes head = xmHeader(0, 2);
        head.put(17, "Deep Silence");
        // Its data is the hole that follows.
        addXmInstrument(head,
                        {.name = "huge lead", .samples = {c.sampleLength}, .dataLater = true});
        Bytes tail;
        addXmEmptyInstrument(tail, "tail end");
        if (!writeSparse("huge.xm", head, twoGigabytes, tail, lastAt))
            GTEST_SKIP() << "this file system refuses a sparse file of 2 GB";

        Os os;
        auto start = std::chrono::steady_clock::now();
        auto file = os.openModule("huge.xm");
        ASSERT_TRUE(file->ok()) << file->error().text();
        SongRecord record;
        record.ext = "XM";
        probeHeader(file->view(), record);
        SongTextBuffer buf;
        readSongText("XM", file->view(), buf);
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        slowest = std::max(slowest, seconds);

        EXPECT_EQ(record.title.str(), shown("Deep Silence"));
        EXPECT_EQ(record.channels, 4);
        EXPECT_EQ(songText(buf), c.lines);
        EXPECT_TRUE(endMarksFrom(buf, static_cast<int>(c.lines.size()) + 1));
        EXPECT_LT(seconds, 1.0);
    }
    const long grewKb = peakKilobytes() - before;
    EXPECT_LT(grewKb, 50 * 1000);
    RecordProperty("slowest_seconds", std::to_string(slowest));
    RecordProperty("peak_memory_growth_kb", std::to_string(grewKb));
    std::printf("2 GB XM: slowest load %.3f s, peak memory growth %ld kB\n", slowest, grewKb);
}

} // namespace
} // namespace bw::test

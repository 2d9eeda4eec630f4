/*
 * Drives a Player through its public calls and judges it by the status snapshots it gives and by
 * the samples its scripted output records in a shared OutputLog. Typically a test asks for a file,
 * keeps the number that play returns, waits until the status carries that number with the wanted
 * state, and compares the log with a reference render of the same module. Loading and playing go
 * on in another thread, so the log's fields are read under its mutex and waits have a deadline.
 * The later tests measure the process itself through /proc: bytes read, peak memory and address
 * space.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archives/archive_members.h"
#include "driver/packed_playing.h"
#include "player/alsa_output.h"
#include "player/module_reading.h"
#include "player/player.h"
#include "support/archive_builder.h"
#include "support/peak_memory.h"
#include "support/playable_module.h"
#include "support/render_check.h"
#include "support/run_command.h"
#include "support/sanitizer.h"
#include "support/scripted_output.h"
#include "support/temp_dir.h"

namespace bw::test {
namespace {

using namespace std::chrono_literals;

// Counted in frames at the 48000 Hz passed to referenceRender. A frame is two int16 values, one
// per channel, so sizes of sample vectors are twice the frame count.
constexpr std::size_t oneSecond = 48000;

// Polls a fresh snapshot every 5 ms and gives up with false after 10 s. The player may move on
// between the snapshot that satisfied the predicate and a later status() call. Predicates compare
// the request number first, so that a state left by an earlier request cannot satisfy them.
bool waitForStatus(const Player& player, const std::function<bool(const PlayerStatus&)>& ready) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (ready(player.status())) return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

// The two arguments have different units: from is an index into the samples, frames counts stereo
// frames. With from 0 and frames 4800 it copies 9600 values, a tenth of a second. Nothing is
// checked here, so callers first wait until the log is long enough.
std::vector<int16_t> slice(const std::vector<int16_t>& samples, std::size_t from,
                           std::size_t frames) {
    return {samples.begin() + static_cast<std::ptrdiff_t>(from),
            samples.begin() + static_cast<std::ptrdiff_t>(from + 2 * frames)};
}

// The tests use bare names both for the player and for calls such as mkfifo, so they rely on the
// temporary directory being the current one. The player is declared last because its initializer
// needs log and os, and so that it is destroyed first, while both still exist.
class PlayerTest : public ::testing::Test {
  protected:
    PlayerTest() {
        dir.write("A.MOD", a);
        dir.write("B.MOD", b);
    }

    // The two modules differ, so a comparison with a reference render tells which of them was
    // played.
    const std::string a = playableMod("square", 428, 0), b = playableMod("saw", 214, 1);
    TempDir dir;
    std::shared_ptr<OutputLog> log = std::make_shared<OutputLog>();
    Os os;
    Player player{scriptedOutputs(log), memberReaderFor(os)};
};

TEST_F(PlayerTest, PlaysTheWholeSongAsTheDecoderRendersItAndSaysWhenItEnds) {
    // At speed 0 the output does not hold the player to real time, so each half-minute song can
    // end within the 10 s that waitForStatus allows.
    log->speed = 0;
    const std::string xm = playableXm("xm", 8);
    // A packed module plays the module inside, read into memory.
    const struct {
        // The member is empty for a file that is a module itself. The bytes are what goes on the
        // disk, while module is what the decoder should end up with and what the reference is
        // rendered from.
        const char *file, *member;
        std::string bytes, module;
    } songs[] = {
        {"A.MOD", "", a, a},
        {"SONG.XM", "", xm, xm},
        {"SONG.ZIP", "song.xm", archiveBytes({{"FILE_ID.DIZ", "a song\r\n"}, {"song.xm", xm}}), xm},
        {"A.7Z", "tunes/A.MOD", archiveBytes({{"tunes/A.MOD", a}}, "7zip"), a},
    };
    for (const auto& song : songs) {
        SCOPED_TRACE(song.file);
        dir.write(song.file, song.bytes);
        // One log collects all the songs, so this song's samples begin where the log ends now.
        std::size_t from = log->size();
        uint64_t ask = player.play(song.file, song.member);
        ASSERT_TRUE(waitForStatus(player, [&](const PlayerStatus& s) {
            return s.request == ask && s.state == PlayerStatus::ended;
        }));
        // The 60 s are more than the song needs, so the reference runs to its end: 30.72 s make
        // about 1,474,560 frames or 2,949,120 values, just over the 2,880,000 checked below.
        const std::vector<int16_t> expected = referenceRender(song.module, 48000, 60 * oneSecond);
        EXPECT_GT(expected.size(), 2 * 30 * oneSecond); // a song of about half a minute
        // Held only to the end of this pass: the next song's samples could not be recorded while
        // the test kept the mutex.
        std::lock_guard lock(log->mutex);
        EXPECT_TRUE(sameRender(
            {log->samples.begin() + static_cast<std::ptrdiff_t>(from), log->samples.end()},
            expected));
        EXPECT_NEAR(player.status().duration, 30.72, 0.01);
    }
    std::lock_guard lock(log->mutex);
    // One drain for each of the four songs: a song that reaches its end is played out, not cut
    // off.
    EXPECT_EQ(log->drains, 4);
}

TEST_F(PlayerTest, TheClockRunsWhilePlaying) {
    uint64_t ask = player.play("A.MOD");
    // Waiting for half a second of position proves that the clock moves, which the playing state
    // alone would not.
    ASSERT_TRUE(waitForStatus(player, [&](const PlayerStatus& s) {
        return s.request == ask && s.state == PlayerStatus::playing && s.position >= 0.5;
    }));
    PlayerStatus s = player.status();
    EXPECT_NEAR(s.duration, 30.72, 0.01);
    EXPECT_LT(s.position, 5.0); // real time, not as fast as the decoder can
}

TEST_F(PlayerTest, AMoveDropsWhatIsQueuedAndPlaysTheNewFileFromItsStart) {
    player.play("A.MOD");
    // A tenth of a second of A must be in the log before the move, because its beginning is
    // compared below as well.
    ASSERT_TRUE(log->waitFor([&] { return log->samples.size() >= 2 * 4800; }));
    player.play("B.MOD");
    ASSERT_TRUE(log->waitFor([&] {
        // An entry in discardsAt is the index in samples at which queued sound was dropped, so B
        // begins there. The further 2 * 9600 values keep the slice below within the vector.
        return log->discardsAt.size() == 1 && log->samples.size() >= log->discardsAt[0] + 2 * 9600;
    }));
    std::lock_guard lock(log->mutex);
    EXPECT_TRUE(
        sameRender(slice(log->samples, log->discardsAt[0], 9600), referenceRender(b, 48000, 9600)));
    EXPECT_TRUE(sameRender(slice(log->samples, 0, 4800), referenceRender(a, 48000, 4800)));
    EXPECT_EQ(log->opens, 1); // the device stays open from file to file
}

TEST_F(PlayerTest, StopClosesTheDeviceAndNothingMoreIsWritten) {
    player.play("A.MOD");
    ASSERT_TRUE(log->waitFor([&] { return log->samples.size() >= 2 * 4800; }));
    // The device must already be closed when this returns, so the checks below follow without any
    // polling.
    player.stopAndWait();
    std::size_t written = log->size();
    {
        // The inner scope gives the mutex back before the pause. Were it still held, a player that
        // went on writing would be blocked and the unchanged size would prove nothing.
        std::lock_guard lock(log->mutex);
        EXPECT_FALSE(log->open);
        EXPECT_EQ(log->closes, 1);
    }
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(log->size(), written);
    EXPECT_EQ(player.status().state, PlayerStatus::idle);
}

TEST_F(PlayerTest, AMoveDuringALongLoadCancelsIt) {
    // A file that is still arriving: the load can end only by being cancelled.
    ASSERT_EQ(mkfifo("SLOW.MOD", 0600), 0);
    uint64_t slow = player.play("SLOW.MOD");
    ASSERT_TRUE(waitForStatus(player, [&](const PlayerStatus& s) {
        return s.request == slow && s.state == PlayerStatus::loading;
    }));
    // A non-blocking open of a FIFO for writing fails with ENXIO when nobody has it open for
    // reading, so success shows that the load has reached the file.
    int writer = open("SLOW.MOD", O_WRONLY | O_NONBLOCK);
    ASSERT_GE(writer, 0) << "the player holds the file open for reading";
    // Only the first 1084 bytes arrive and the writer stays open, so the reader gets neither more
    // data nor an end of file.
    ASSERT_EQ(write(writer, a.data(), 1084), 1084);

    uint64_t next = player.play("B.MOD");
    ASSERT_TRUE(waitForStatus(player, [&](const PlayerStatus& s) {
        return s.request == next && s.state == PlayerStatus::playing;
    }));
    ASSERT_TRUE(log->waitFor([&] { return log->samples.size() >= 2 * 4800; }));
    {
        std::lock_guard lock(log->mutex);
        // B starts at index 0, which also shows that the abandoned load wrote no sound.
        EXPECT_TRUE(sameRender(slice(log->samples, 0, 4800), referenceRender(b, 48000, 4800)));
    }
    // The slow file was let go: nobody reads it any more.
    std::signal(SIGPIPE, SIG_IGN);
    // With a reader left, this would return 1. Without one the kernel raises SIGPIPE, which would
    // end the test process if it were not ignored, and the write fails with EPIPE. The errno check
    // has to come straight after it.
    EXPECT_EQ(write(writer, "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    close(writer);
}

TEST_F(PlayerTest, AMoveWhileAPackedModuleIsReadEndsTheRead) {
    // Exactly at the limit, so the member is still accepted. One byte more is refused, as the
    // BIG.ZIP case of the next test shows.
    dir.write("BIG.ZIP", zipOfZeros("big.mod", moduleMemberLimit));
    // The member as a slow machine would inflate it: 20 ms a piece, some 20 s in all.
    auto pieces = std::make_shared<std::atomic<int>>(0);
    // The test's thread stands in for the one that handles keys, which must never do the slow read
    // itself.
    const auto keyThread = std::this_thread::get_id();
    // A second player, since the reader is fixed at construction. The closure holds its own share
    // of the counter and passes the work on to the real reader.
    Player slow{scriptedOutputs(log), [real = memberReaderFor(os), pieces, keyThread](
                                          const std::string& archive, const std::string& member,
                                          const std::function<bool()>& cancelled) {
                    EXPECT_NE(std::this_thread::get_id(), keyThread);
                    // The real reader asks this between pieces, so the question serves as counter
                    // and brake before it passes on the player's own answer.
                    return real(archive, member, [&] {
                        ++*pieces;
                        std::this_thread::sleep_for(20ms);
                        return cancelled();
                    });
                }};
    uint64_t packed = slow.play("BIG.ZIP", "big.mod");
    // More than two pieces mean that the read is well under way, so the move interrupts it in the
    // middle and not before it began.
    ASSERT_TRUE(waitForStatus(slow, [&](const PlayerStatus& s) {
        return s.request == packed && s.state == PlayerStatus::loading && *pieces > 2;
    }));
    auto moved = std::chrono::steady_clock::now();
    uint64_t next = slow.play("B.MOD");
    ASSERT_TRUE(waitForStatus(slow, [&](const PlayerStatus& s) {
        return s.request == next && s.state == PlayerStatus::playing;
    }));
    EXPECT_LT(std::chrono::steady_clock::now() - moved, 2s);
    // The abandoned read ends at its next piece, which may come after B.MOD plays.
    bool stopped = false;
    // Asking with 0 ms does not wait for the thread, so the deadline of this loop, 2 s after the
    // move, is the one that counts.
    while (!(stopped = slow.stopWithin(0ms)) && std::chrono::steady_clock::now() - moved < 2s)
        std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(stopped) << "the member is still being read";
    // The whole member would take about 1000 pieces (20 s at 20 ms each), so a count below 200
    // means that the read was broken off.
    EXPECT_LT(*pieces, 200);
}

TEST_F(PlayerTest, WhatCannotPlaySaysWhyAndWritesNothing) {
    const std::string noise(4000, '\x55'), zip = archiveBytes({{"a.mod", a}});
    dir.write("NOISE.MOD", noise);
    dir.write("NOISE.ZIP", archiveBytes({{"noise.mod", noise}}));
    dir.write("A.ZIP", zip);
    // A zip keeps its central directory at the end, so the first half has lost it.
    dir.write("CUT.ZIP", zip.substr(0, zip.size() / 2));
    dir.write("BIG.ZIP", zipOfZeros("big.mod", moduleMemberLimit + 1));
    struct Case {
        const char *file, *member;
        // The first text is what opening the device should fail with, empty where it should
        // succeed; the second is the complete reason expected in the status.
        std::string openFailure, reason;
    };
    std::vector<Case> cases = {
        {"NOISE.MOD", "", "", "cannot decode this file"},
        {"GONE.MOD", "", "", "cannot open: No such file or directory"},
        {"A.MOD", "", "no device", "no device"},
        {"NOISE.ZIP", "noise.mod", "", "cannot decode this file"},
        {"GONE.ZIP", "a.mod", "", "cannot open: No such file or directory"},
        {"CUT.ZIP", "a.mod", "", "damaged archive"},
        {"A.ZIP", "b.mod", "", "module not in archive"},
        {"BIG.ZIP", "big.mod", "", "module over 64 MiB"},
    };
    if (haveProgram("zip")) {
        ASSERT_EQ(runCommand({"zip", "-q", "-P", "password", "SECRET.ZIP", "A.MOD"}).status, 0);
        cases.push_back({"SECRET.ZIP", "A.MOD", "", "encrypted"});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        {
            std::lock_guard lock(log->mutex);
            // Set anew for each case, or the "no device" of the A.MOD case would hide the reasons
            // of those after it.
            log->openFailure = c.openFailure;
        }
        uint64_t ask = player.play(c.file, c.member);
        ASSERT_TRUE(waitForStatus(player, [&](const PlayerStatus& s) {
            return s.request == ask && s.state == PlayerStatus::failed;
        }));
        EXPECT_EQ(player.status().reason, c.reason);
        // The log is never emptied, so this covers the earlier cases too.
        EXPECT_EQ(log->size(), 0u);
    }
}

// Without ALSA or without libopenmpt nothing plays, and the reason names the one not found.
TEST_F(PlayerTest, WithoutItsLibrariesNothingPlaysAndTheReasonNamesTheMissingOne) {
    // The null library takes the path of a system without ALSA, whether or not this one has it.
    Player silent([] { return makeAlsaOutputWith(nullptr); });
    uint64_t ask = silent.play("A.MOD");
    ASSERT_TRUE(waitForStatus(silent, [&](const PlayerStatus& s) {
        return s.request == ask && s.state == PlayerStatus::failed;
    }));
    EXPECT_EQ(silent.status().reason, "ALSA not found");

    // The name is one that no system should have, so the load fails and the null pointer handed on
    // below arises as it would in the program.
    const auto lib = loadLibrary<OpenmptLibrary>("libblurbwright-absent.so.0");
    EXPECT_FALSE(lib);
    ModuleLoad load = loadModuleWith(lib ? &*lib : nullptr, "A.MOD", [] { return false; });
    EXPECT_EQ(load.outcome, ModuleLoad::failed);
    EXPECT_EQ(load.reason, "libopenmpt not found");
    EXPECT_EQ(load.module, nullptr);
}

// What this process has held at most since the last reset, in KiB.
// A real XM followed by nothing: the file is 2 GiB, almost all of it a hole on the disk.
void writeHugeXm(const TempDir& dir, const std::string& name) {
    dir.write(name, playableXm("huge", 8));
    // The shift is done in off_t because 2 << 30 does not fit a 32-bit int. The added tail reads
    // back as zeros. A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(truncate(name.c_str(), off_t{2} << 30), 0);
}

// Bytes this process has read from files so far.
long long bytesRead() {
    // The rchar line counts what read calls returned, from the page cache too, so a cached file
    // does not escape the count. Reading this file adds to it as well.
    std::ifstream io("/proc/self/io");
    for (std::string line; std::getline(io, line);)
        if (line.rfind("rchar:", 0) == 0) return std::stoll(line.substr(6));
    return -1;
}

// Without a device the huge module is not read at all: the reason comes at once.
TEST_F(PlayerTest, WithoutADeviceNoByteOfTheModuleIsRead) {
    writeHugeXm(dir, "HUGE.XM");
    {
        std::lock_guard lock(log->mutex);
        log->openFailure = "no device";
    }
    // Taken just before the request, so the 16 KiB allowed below need to cover little more than
    // the calls of bytesRead.
    const long long before = bytesRead();
    const auto asked = std::chrono::steady_clock::now();
    uint64_t ask = player.play("HUGE.XM");
    ASSERT_TRUE(waitForStatus(player, [&](const PlayerStatus& s) {
        return s.request == ask && s.state == PlayerStatus::failed;
    }));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
    EXPECT_EQ(player.status().reason, "no device");
    // Only this process's own looks at /proc.
    EXPECT_LT(bytesRead() - before, 16 << 10);
}

TEST_F(PlayerTest, AHugeModuleIsReadPieceByPieceAndAMoveEndsItsLoadAtOnce) {
    writeHugeXm(dir, "HUGE.XM");
    // Without the reset, a higher peak left by an earlier test would hide any growth in this one.
    ASSERT_TRUE(resetPeakResident());
    const long peakBefore = statusKb("VmHWM:");
    const long long readBefore = bytesRead();
    // libopenmpt walks the whole 2 GiB tail before the song can start (some seconds); well
    // into that walk, the program holds no more than a few pieces of it.
    uint64_t huge = player.play("HUGE.XM");
    // 256 MiB is eight times the growth allowed below, so a loader that kept what it read could
    // not pass.
    const long long walked = (addressSanitizer ? 16ll : 256ll) << 20; // the sanitizer is slow
    auto deadline = std::chrono::steady_clock::now() + 60s;
    while (bytesRead() - readBefore < walked && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_GE(bytesRead() - readBefore, walked);
    PlayerStatus s = player.status();
    ASSERT_EQ(s.request, huge);
    // Still loading, so the figures below were taken in the middle of the walk and not after it.
    ASSERT_EQ(s.state, PlayerStatus::loading);
    const long growthKb = statusKb("VmHWM:") - peakBefore;
    std::printf("after reading %lld MiB of a 2 GiB XM the peak grew by %ld KiB\n",
                (bytesRead() - readBefore) >> 20, growthKb);
    // AddressSanitizer keeps libopenmpt's freed memory back, so there the peak says nothing.
    if (!addressSanitizer) {
        EXPECT_LT(growthKb, 32 * 1024);
    }

    auto moved = std::chrono::steady_clock::now();
    uint64_t next = player.play("B.MOD");
    ASSERT_TRUE(waitForStatus(player, [&](const PlayerStatus& s) {
        return s.request == next && s.state == PlayerStatus::playing;
    }));
    EXPECT_LT(std::chrono::steady_clock::now() - moved, 2s); // the walk would take seconds more
    // Counted once B plays, when its own file is loaded. A walk still going on would read far more
    // than 1 MiB in the next 200 ms.
    const long long readThen = bytesRead();
    std::this_thread::sleep_for(200ms);
    EXPECT_LT(bytesRead() - readThen, 1 << 20) << "the huge file is still being read";
}

// Plays two parts. Run normally, it writes a module and starts this same executable again with
// BW_TIGHT_ADDRESS_SPACE naming it; run with that variable set, it limits itself, tries the load
// and prints the reason. The limit would hamper every later test in the process, hence the
// separate one.
TEST(PlayerMemory, AModuleTheDecoderCannotHoldSaysNotEnoughMemory) {
    if (addressSanitizer)
        GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
    if (std::getenv("BW_TIGHT_ADDRESS_SPACE") != nullptr) {
        // Run afresh (no heap left over from other tests): the address space ends just past
        // what the process holds now, short of what libopenmpt needs for a module.
        rlim_t bytes = static_cast<rlim_t>(statusKb("VmSize:") + 512) * 1024;
        // With 100,000 KiB in use, the limit is 100,512 * 1024 = 102,924,288 bytes, which leaves
        // 512 KiB to grow.
        rlimit limit{bytes, bytes};
        ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
        std::string reason =
            loadModule(std::getenv("BW_TIGHT_ADDRESS_SPACE"), [] { return false; }).reason;
        // The leading newline puts the reason on a line of its own, which the parent looks for
        // with both its newlines.
        std::printf("\nreason: %s\n", reason.c_str());
        return;
    }
    TempDir dir;
    dir.write("A.XM", playableXm("tight", 8));
    // Resolved here, because in the child the link would first lead to env.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The filter repeats this test's name. After a renaming that misses it, the child would run no
    // test and print no reason.
    CommandOutput run =
        runCommand({"env", "BW_TIGHT_ADDRESS_SPACE=" + (dir.path() / "A.XM").string(), self,
                    "--gtest_filter=PlayerMemory.AModuleTheDecoderCannotHoldSaysNotEnoughMemory"});
    EXPECT_NE(run.output.find("\nreason: not enough memory\n"), std::string::npos) << run.output;
}

} // namespace
} // namespace bw::test

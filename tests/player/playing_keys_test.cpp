/*
 * Runs the whole program on scripted keys while a real Player plays into a recorded log. A test
 * queues keys and pauses, run() works through them until the script ends, and then the screen, the
 * program's playing state and the log are checked. The pauses take real time, which gives the
 * audio thread its chance to load and write. Screen checks look at row 3, where the playing status
 * has columns 46 to 80 beside the file totals.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "driver/driver.h"
#include "driver/packed_playing.h"
#include "platform/program_exit.h"
#include "support/archive_builder.h"
#include "support/harness.h"
#include "support/playable_module.h"
#include "support/program_end.h"
#include "support/render_check.h"
#include "support/scripted_output.h"

namespace bw::test {
namespace {

using namespace std::chrono_literals;

// A script's pause is a real wait, so the audio thread gets on meanwhile.
class PacedTerminal : public ScriptedTerminal {
  public:
    // Sleeps only when the next entry is a pause, and before the base class takes it off the
    // script. Keys are handed over without delay.
    bool strokeWithin(int waitMs) override {
        if (!strokes.empty() && isPause(strokes.front()))
            std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        return ScriptedTerminal::strokeWithin(waitMs);
    }
    void pauses(int n) {
        for (int i = 0; i < n; ++i) pause();
    }
};

// The archiver is found and "run" here; the test sees whether sound was still on then.
class ArchiverOs : public TestOs {
  public:
    // Any path that ends in /zip counts as present, so these tests need no installed archiver.
    OsError programAccess(const std::string& path) override {
        return path.ends_with("/zip") ? OsError() : TestOs::programAccess(path);
    }
    RunResult runProgram(const std::string&, const std::vector<std::string>&) override {
        // The player's thread changes the open flag, so it is read under the mutex. The default
        // result is returned and no archive is written.
        std::lock_guard lock(log->mutex);
        deviceOpenWhenRun.push_back(log->open);
        return {};
    }
    // Set by the fixture's constructor; runProgram uses it without a null check.
    std::shared_ptr<OutputLog> log;
    std::vector<bool> deviceOpenWhenRun;
};

// The program gets only a pointer to the player, so player is declared before p and outlives it.
// The log and os come earlier still, because the player is built from them.
class PlayingKeys : public ::testing::Test {
  protected:
    PlayingKeys() {
        modules.write("A.MOD", playableMod("square", 428, 0));
        modules.write("B.MOD", b);
        // Beside the module directory, not in it, so that the settings do not join the files the
        // program lists. TempDir therefore does not cover it and the destructor removes it.
        std::string config = modules.path().string() + "-config";
        std::filesystem::create_directories(config);
        os.exePath = config + "/blurbwright";
        os.env["XDG_CONFIG_HOME"] = config + "/xdg";
        os.env["XDG_STATE_HOME"] = config + "/state";
        os.log = log;
        // Archiver, options, patterns and tail, each followed by its separator line.
        std::ofstream(config + "/BLURBWRT.CFG") << "zip\r\n\r\n-q\r\n\r\n*.MOD,*.ZIP\r\n\r\n\r\n";
        p.playback = &player;
    }
    ~PlayingKeys() override {
        // The overload with an error code does not throw, which a destructor must not do.
        std::error_code ec;
        std::filesystem::remove_all(modules.path().string() + "-config", ec);
    }

    // Runs cycles until the script ends; the ProgramExit when the program ended.
    std::optional<ProgramExit> run() { return runUntilScriptEnds(p); }

    // 35 columns wide, which is why an empty status is compared with 35 blanks.
    std::string status() const { return rowText(t.shown, 3, 46, 80); }

    const std::string b = playableMod("saw", 214, 1);
    TempDir modules;
    std::shared_ptr<OutputLog> log = std::make_shared<OutputLog>();
    ArchiverOs os;
    Player player{scriptedOutputs(log), memberReaderFor(os)};
    PacedTerminal t;
    Program p{os, t};
};

TEST_F(PlayingKeys, AltPShowsTheClockAndTheCursorTakesThePlayerAlong) {
    t.key(key::altP);
    t.pauses(3);
    t.key(key::down);
    t.pauses(2);
    run();
    // About a second of A, then B from its start: its clock reads 0:00 or 0:01.
    EXPECT_TRUE(status() == "Playing 0:00 / 0:30" + std::string(16, ' ') ||
                status() == "Playing 0:01 / 0:30" + std::string(16, ' '))
        << status();
    // The word "Playing" fills columns 46 to 52, the clock with its leading space 53 to 64, and
    // the blanks begin at 65: 46 plus the 19 characters of the text.
    for (int c = 46; c <= 80; ++c)
        EXPECT_EQ(t.shown.at(c, 3).attr, c < 53 ? 3 : c < 65 ? 13 : 0) << "column " << c;
    EXPECT_EQ(rowText(t.shown, 3, 1, 43), "Files :      2  Total :        4,280  bytes");
    std::lock_guard lock(log->mutex);
    ASSERT_EQ(log->discardsAt.size(), 1u);
    std::size_t from = log->discardsAt[0];
    // Must hold before the iterators below are formed, or they would run past the end.
    ASSERT_GE(log->samples.size(), from + 2 * 4800);
    EXPECT_TRUE(sameRender({log->samples.begin() + static_cast<std::ptrdiff_t>(from),
                            log->samples.begin() + static_cast<std::ptrdiff_t>(from + 2 * 4800)},
                           referenceRender(b, 48000, 4800)));
}

TEST_F(PlayingKeys, APackedModulePlaysTheModuleInside) {
    const std::string c = playableMod("packed", 320, 1);
    modules.write("C.ZIP", archiveBytes({{"FILE_ID.DIZ", "packed\r\n"}, {"c.mod", c}}));
    // The archive sorts after A.MOD and B.MOD, so two steps down reach it.
    t.keys({key::down, key::down, key::altP});
    t.pauses(3);
    run();
    ASSERT_EQ(p.current().member, "c.mod");
    // Only the start is compared, since the seconds depend on how fast the machine is.
    EXPECT_TRUE(status().starts_with("Playing 0:0")) << status();
    std::lock_guard lock(log->mutex);
    ASSERT_GE(log->samples.size(), 2u * 4800);
    EXPECT_TRUE(sameRender({log->samples.begin(), log->samples.begin() + 2 * 4800},
                           referenceRender(c, 48000, 4800)));
}

TEST_F(PlayingKeys, InEditModeAltPNeitherEndsNorClearsTheFieldAndAMoveIsFollowed) {
    t.key(key::tab);
    t.type("ab");
    t.key(key::altP);
    t.pauses(2);
    t.type("c");
    t.key(key::f2); // the next file
    t.pauses(2);
    t.key(key::tab);
    run();
    // The letters typed before and after Alt-P stand together in the first file's field.
    EXPECT_EQ(p.records[0].author, "abc");
    EXPECT_TRUE(p.playing.on);
    // The second file: this number counts from 1, while records counts from 0.
    EXPECT_EQ(p.playing.file, 2);
    std::lock_guard lock(log->mutex);
    // A single discard belongs to the move; typing while the song played did not restart it.
    EXPECT_EQ(log->discardsAt.size(), 1u);
}

TEST_F(PlayingKeys, AltPAgainStopsAndClearsTheStatus) {
    t.key(key::altP);
    t.pauses(2);
    t.key(key::altP);
    run();
    EXPECT_EQ(status(), std::string(35, ' '));
    // The key loop does not wait for the device to close, but it closes soon after.
    EXPECT_TRUE(log->waitFor([&] { return !log->open; }, 1s));
    std::size_t written = log->size();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(log->size(), written);
    std::lock_guard lock(log->mutex);
    EXPECT_EQ(log->opens, 1);
}

TEST_F(PlayingKeys, TheSongsEndTurnsPlayingOff) {
    log->speed = 0; // the whole song at once
    modules.write("A.MOD", playableMod("short", 428, 0, 1));
    t.key(key::altP);
    // The end is reached in the audio thread, so the program needs some cycles to notice it and
    // clear the status.
    t.pauses(4);
    run();
    EXPECT_FALSE(p.playing.on);
    EXPECT_EQ(status(), std::string(35, ' '));
}

TEST_F(PlayingKeys, TheBatchAndTheQuitStopPlayingFirst) {
    t.keys({key::f1, key::altP});
    t.pauses(2);
    // Enter and y start the batch while A is playing; the second Alt-P then starts the sound
    // again, so that the quit has something to stop too.
    t.keys({key::enter, 'y', key::altP});
    t.pauses(2);
    t.keys({key::esc, 'y'});
    auto exit = run();
    ASSERT_TRUE(exit.has_value()); // the quit's exit screen
    // One entry, false: the archiver ran once, and the device was already closed.
    EXPECT_EQ(os.deviceOpenWhenRun, (std::vector<bool>{false}));
    std::lock_guard lock(log->mutex);
    EXPECT_EQ(log->opens, 2); // again after the rescan
    EXPECT_FALSE(log->open);
}

TEST_F(PlayingKeys, WithoutADeviceTheStatusSaysSoAndTheRestOfTheScreenStays) {
    // Set without the mutex, as the player has not been asked for anything yet.
    log->openFailure = "no device";
    t.pauses(1);
    t.key(key::altP);
    t.pauses(2);
    run();
    EXPECT_EQ(status(), "No sound: no device                ");
    // "No sound:" takes columns 46 to 54 and the reason 55 to 64, with its leading space.
    for (int c = 46; c <= 64; ++c)
        EXPECT_EQ(t.shown.at(c, 3).attr, c < 55 ? 3 : 13) << "column " << c;
}

} // namespace
} // namespace bw::test

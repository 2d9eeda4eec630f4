#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "e2e/pcm_fifo.h"
#include "e2e/program_in_terminal.h"
#include "support/playable_module.h"
#include "support/render_check.h"

namespace bw::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::size_t oneSecond = 2 * 48000; // samples of stereo

// Whether any process has the file open.
bool heldOpen(const fs::path& file) {
    std::error_code ec;
    for (const auto& process : fs::directory_iterator("/proc", ec)) {
        std::error_code fdError;
        for (const auto& fd : fs::directory_iterator(process.path() / "fd", fdError)) {
            std::error_code linkError;
            if (fs::read_symlink(fd.path(), linkError) == file) return true;
        }
    }
    return false;
}

// The program in a real terminal whose default sound device is ALSA's file plugin.
class PlayingInTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
        home = program.programDir() / "home";
        fs::create_directories(home);
        program.writeModule("A.MOD", a);
        program.writeModule("B.MOD", b);
        program.writeModule("C.MOD", std::string(2000, '\x55')); // not a module
    }
    TmuxSession& start(std::vector<std::pair<std::string, std::string>> env) {
        TmuxOptions options;
        options.env = std::move(env);
        options.env.emplace_back("HOME", home.string());
        auto& s = program.start(options);
        EXPECT_TRUE(s.waitForText("Files :      3")) << s.screenText();
        return s;
    }
    bool statusReads(const std::string& text) { return statusHas(program.session(), text); }
    // Playing starts on A.MOD, a real XM with a 2 GiB hole after it: libopenmpt walks the hole
    // for many seconds.
    TmuxSession& startOnAHugeLoad(const PcmFifo& device) {
        std::ofstream(home / ".asoundrc") << device.asoundrc();
        program.writeSettings(settingsText());
        program.writeModule("A.MOD", playableXm("huge", 8));
        fs::resize_file(program.modules() / "A.MOD", std::uintmax_t{2} << 30);
        auto& s = start({});
        s.sendKey("M-p");
        EXPECT_TRUE(statusReads("Loading")) << s.screenText();
        return s;
    }
    bool statusBlank() {
        return program.session().waitFor(
            [&](const PaneRows& rows) { return withoutTrailingBlanks(rows.at(2)).size() <= 43; });
    }

    const std::string a = playableMod("square", 428, 0), b = playableMod("saw", 214, 1);
    ProgramInTerminal program;
    fs::path home;
};

TEST_F(PlayingInTerminal, TheFileUnderTheCursorIsHeardUntilPlayingStops) {
    PcmFifo device(program.programDir() / "pcm");
    std::ofstream(home / ".asoundrc") << device.asoundrc();
    // The archiver lists what the program holds open while it runs. Its path must fit the
    // settings' 40 characters wherever the temporary directory is: a short one of its own.
    char shortDir[] = "/tmp/bw-arc-XXXXXX";
    ASSERT_NE(mkdtemp(shortDir), nullptr);
    struct Removed {
        fs::path dir;
        ~Removed() { fs::remove_all(dir); }
    } removed{shortDir};
    fs::path archiver = removed.dir / "arc", held = program.programDir() / "held";
    std::ofstream(archiver) << "#!/bin/sh\nls -l /proc/$PPID/fd > \"$0.tmp\" && mv \"$0.tmp\" \""
                            << held.string() << "\"\n";
    fs::permissions(archiver, fs::perms::owner_all);
    program.writeSettings(settingsText(archiver.string(), "-q"));
    auto& s = start({});

    // Alt-P: the first second is libopenmpt's own render of the module.
    s.sendKey("M-p");
    ASSERT_TRUE(device.waitFor([&] { return device.size() >= oneSecond; }));
    auto heard = device.samples();
    EXPECT_TRUE(sameRender({heard.begin(), heard.begin() + oneSecond},
                           referenceRender(a, 48000, oneSecond / 2)));
    EXPECT_TRUE(statusReads("Playing 0:0")) << s.screenText();
    EXPECT_TRUE(statusReads(" / 0:30"));

    // Down: the next file from its start, soon.
    std::size_t before = device.size();
    auto pressed = PcmFifo::Clock::now();
    s.sendKey("Down");
    const auto bStart = referenceRender(b, 48000, 2400);
    std::optional<std::size_t> found;
    ASSERT_TRUE(device.waitFor([&] {
        found = findRender(device.samples(), bStart, before);
        return found.has_value();
    })) << "B.MOD's start never arrived";
    auto latency =
        std::chrono::duration_cast<std::chrono::milliseconds>(device.arrival(*found) - pressed);
    std::cout << "Down to the next file's first audio: " << latency.count() << " ms\n";
    EXPECT_LT(latency, 500ms); // about 100 ms on a quiet machine; this one is shared

    // Alt-P again: the device is let go and nothing more arrives.
    s.sendKey("M-p");
    ASSERT_TRUE(device.waitFor([&] { return device.closes() == 1; }));
    std::size_t stopped = device.size();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(device.size(), stopped);
    EXPECT_TRUE(statusBlank()) << s.screenText();

    // A file the decoder does not take says so.
    s.sendKeys({"Down", "M-p"});
    EXPECT_TRUE(statusReads("No sound: cannot decode this file")) << s.screenText();
    s.sendKey("M-p");
    ASSERT_TRUE(statusBlank());

    // Marked and playing, then Enter and yes: the sound stops before the archiver runs.
    s.sendKeys({"Home", "F1", "M-p"});
    ASSERT_TRUE(device.waitFor([&] { return device.size() > stopped + oneSecond / 4; }));
    ASSERT_TRUE(heldOpen(device.path()));
    s.sendKeys({"Enter", "y"});
    ASSERT_TRUE(device.waitFor([&] { return fs::exists(held); }));
    std::ifstream listing(held);
    std::string fds((std::istreambuf_iterator<char>(listing)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(contains(fds, "/dev/")) << fds; // the program's own files are there
    EXPECT_FALSE(contains(fds, device.path().string())) << fds;
}

TEST_F(PlayingInTerminal, QuittingWhileAHugeModuleLoadsEndsAtOnce) {
    PcmFifo device(program.programDir() / "pcm");
    auto& s = startOnAHugeLoad(device);
    s.sendKey("Escape");
    ASSERT_TRUE(s.waitForText("Are You Sure?(Y/n)")) << s.screenText();
    auto asked = std::chrono::steady_clock::now();
    s.type("y");
    ASSERT_TRUE(s.waitForText("Thank you for using Blurbwright")) << s.screenText();
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - asked);
    std::cout << "quit during the huge load: " << took.count() << " ms\n";
    EXPECT_LT(took, 1500ms); // the program's own wait for the sound to end is 2 s
    EXPECT_EQ(s.exitCode(), 0);
}

// The cancelled load ends by unwinding through libopenmpt, which the program loads beside its
// own C++ runtime: the next file plays and the program goes on to a normal end.
TEST_F(PlayingInTerminal, AMoveAwayFromAHugeLoadPlaysTheNextFile) {
    PcmFifo device(program.programDir() / "pcm");
    auto& s = startOnAHugeLoad(device);
    s.sendKey("Down");
    const auto bStart = referenceRender(b, 48000, 2400);
    ASSERT_TRUE(device.waitFor([&] { return findRender(device.samples(), bStart, 0).has_value(); }))
        << s.screenText();
    ASSERT_TRUE(statusReads("Playing 0:0")) << s.screenText();
    s.sendKey("Escape");
    ASSERT_TRUE(s.waitForText("Are You Sure?(Y/n)")) << s.screenText();
    s.type("y");
    ASSERT_TRUE(s.waitForText("Thank you for using Blurbwright")) << s.screenText();
    EXPECT_EQ(s.exitCode(), 0);
}

TEST_F(PlayingInTerminal, WithoutADeviceAltPSaysSoAndNothingElseChanges) {
    fs::path empty = program.programDir() / "empty.conf";
    std::ofstream{empty};
    program.writeSettings(settingsText());
    auto& s = start({{"ALSA_CONFIG_PATH", empty.string()}});
    PaneRows before = s.rows();
    s.sendKey("M-p");
    ASSERT_TRUE(statusReads("No sound: no device")) << s.screenText();
    PaneRows after = s.rows();
    for (std::size_t r = 0; r < before.size(); ++r) {
        if (r == 2) continue; // the status row
        EXPECT_EQ(after[r], before[r]) << "row " << r + 1;
    }
    // Left of the status, the totals stand as they were.
    const std::size_t status = before[2].find("bytes") + 5;
    EXPECT_EQ(after[2].substr(0, status), before[2].substr(0, status));
}

} // namespace
} // namespace bw::test

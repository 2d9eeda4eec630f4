#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "e2e/program_in_terminal.h"

namespace bw::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The program on a pseudo-terminal of its own, whose screen side the test reads only when it
// wants to: a terminal over a link that has stopped.
class ProgramOnPty {
  public:
    ProgramOnPty(const ProgramInTerminal& files) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        const std::string slave = ptsname(master_);
        const std::string program = (files.programDir() / "blurbwright").string();
        const std::string state = (files.programDir() / "state").string();
        const std::string config = (files.programDir() / "xdg").string();
        pid_ = fork();
        if (pid_ == 0) {
            setsid();
            int fd = open(slave.c_str(), O_RDWR);
            ioctl(fd, TIOCSCTTY, 0);
            winsize size{25, 80, 0, 0};
            ioctl(fd, TIOCSWINSZ, &size);
            dup2(fd, 0);
            dup2(fd, 1);
            dup2(fd, 2);
            if (fd > 2) close(fd);
            if (chdir(files.modules().c_str()) != 0) _exit(127);
            setenv("TERM", "xterm-256color", 1);
            setenv("XDG_STATE_HOME", state.c_str(), 1);
            setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~ProgramOnPty() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Reads what the program wrote for a while, as a live terminal does.
    void readFor(std::chrono::milliseconds span) {
        char buf[4096];
        for (auto end = Clock::now() + span; Clock::now() < end;) {
            if (read(master_, buf, sizeof buf) <= 0) std::this_thread::sleep_for(5ms);
        }
    }
    // Sends bytes as keys; false when the program no longer takes them in.
    bool send(const std::string& bytes) {
        std::size_t at = 0;
        for (auto end = Clock::now() + 200ms; at < bytes.size() && Clock::now() < end;) {
            ssize_t n = write(master_, bytes.data() + at, bytes.size() - at);
            if (n > 0)
                at += static_cast<std::size_t>(n);
            else
                std::this_thread::sleep_for(5ms);
        }
        return at == bytes.size();
    }
    // The exit status once it has ended, -1 when it did not end in time.
    int waitForExit(std::chrono::milliseconds wait) {
        for (auto end = Clock::now() + wait; Clock::now() < end;) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(5ms);
        }
        return -1;
    }

  private:
    int master_ = -1;
    pid_t pid_ = -1;
    bool ended_ = false;
};

// The terminal stops reading while a field is being typed (the screen flooded by scrolling the
// song text): SIGTERM still saves the field and ends the program at once.
TEST(StalledTerminal, AStopSignalIsObeyedWhenTheTerminalReadsNothing) {
    ProgramInTerminal files;
    files.writeSettings(settingsText());
    std::vector<std::string> names;
    for (int i = 0; i < 31; ++i) names.push_back("sample name number " + std::to_string(i));
    files.writeModule("song.mod", modModule("Song", names));
    ProgramOnPty pty(files);
    ASSERT_TRUE(pty.running());
    pty.readFor(1000ms);
    ASSERT_TRUE(pty.send("\tTyped before"));
    pty.readFor(500ms);
    // Page down and up in the song text, which keeps the field, one key at a time so that each
    // is drawn, until the program is stuck in its output; then keys until the terminal's input
    // side is full too, which shows that the program reads no more.
    for (int i = 0; i < 1500; ++i) {
        pty.send(i % 2 == 0 ? "\x1b[6~" : "\x1b[5~");
        std::this_thread::sleep_for(1ms);
    }
    std::string flood;
    for (int i = 0; i < 4096; ++i) flood += i % 2 == 0 ? "\x1b[6~" : "\x1b[5~";
    bool stuck = false;
    for (int i = 0; i < 64 && !stuck; ++i) stuck = !pty.send(flood);
    ASSERT_TRUE(stuck) << "the terminal's buffers never filled";
    const auto told = Clock::now();
    kill(pty.pid(), SIGTERM);
    EXPECT_EQ(pty.waitForExit(3000ms), 143);
    EXPECT_LT(Clock::now() - told, 1000ms);
    std::string kept;
    for (const auto& e : fs::directory_iterator(files.programDir() / "state" / "blurbwright")) {
        if (e.path().extension() != ".txt") continue;
        std::ifstream in(e.path());
        kept.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_NE(kept.find("song.mod\t1\tTyped before\t"), std::string::npos) << kept;
}

} // namespace
} // namespace bw::test

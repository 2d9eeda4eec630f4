#include "e2e/pcm_fifo.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace bw::test {

namespace {

constexpr std::size_t bytesPerSecond = 48000 * 4;
// What a device holds besides what it plays: a read takes no more than this at once.
constexpr std::size_t readBytes = 1920; // 10 ms

} // namespace

PcmFifo::PcmFifo(std::filesystem::path path) : path_(std::move(path)) {
    if (mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    thread_ = std::thread([this] { drain(); });
}

PcmFifo::~PcmFifo() {
    stopping_ = true;
    // A writer of our own wakes the reader that waits for one.
    int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
    thread_.join();
    if (fd >= 0) close(fd);
}

std::string PcmFifo::asoundrc() const {
    return "pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \"" + path_.string() +
           "\"\n  format \"raw\"\n}\n";
}

void PcmFifo::drain() {
    std::vector<char> buffer(readBytes);
    while (!stopping_) {
        // Opened without waiting for a writer, so the pipe is made small while it is empty.
        int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) return;
        fcntl(fd, F_SETPIPE_SZ, 4096); // what is heard stays close to what was sent
        bool connected = false;
        auto start = std::chrono::steady_clock::now();
        std::size_t taken = 0;
        while (!stopping_) {
            pollfd ready{fd, POLLIN, 0};
            if (poll(&ready, 1, 20) <= 0) continue;
            if (!connected) start = std::chrono::steady_clock::now();
            // Take no more than real time allows, as a device would.
            double elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            auto allowed = static_cast<std::size_t>(elapsed * bytesPerSecond) + 4;
            if (allowed <= taken) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            std::size_t want = std::min(readBytes, allowed - taken) & ~std::size_t{3};
            ssize_t n = read(fd, buffer.data(), std::max<std::size_t>(want, 4));
            if (n < 0 && errno == EAGAIN) continue;
            if (n <= 0) break; // the writer let go
            connected = true;
            auto now = Clock::now();
            // A writer that falls behind is an underrun: the clock starts again from here.
            if (allowed - taken > bytesPerSecond / 10) {
                start = std::chrono::steady_clock::now();
                taken = 0;
            }
            taken += static_cast<std::size_t>(n);
            std::lock_guard lock(mutex_);
            arrivals_.emplace_back(samples_.size(), now);
            const auto* s = reinterpret_cast<const int16_t*>(buffer.data());
            samples_.insert(samples_.end(), s, s + n / 2);
        }
        close(fd);
        if (!connected) continue;
        std::lock_guard lock(mutex_);
        lastClose_ = Clock::now();
        ++closes_;
    }
}

std::vector<int16_t> PcmFifo::samples() const {
    std::lock_guard lock(mutex_);
    return samples_;
}

std::size_t PcmFifo::size() const {
    std::lock_guard lock(mutex_);
    return samples_.size();
}

PcmFifo::Clock::time_point PcmFifo::arrival(std::size_t index) const {
    std::lock_guard lock(mutex_);
    auto after = std::upper_bound(arrivals_.begin(), arrivals_.end(), index,
                                  [](std::size_t i, const auto& a) { return i < a.first; });
    return after == arrivals_.begin() ? Clock::time_point{} : std::prev(after)->second;
}

std::optional<PcmFifo::Clock::time_point> PcmFifo::lastClose() const {
    std::lock_guard lock(mutex_);
    return lastClose_;
}

bool PcmFifo::waitFor(const std::function<bool()>& ready, std::chrono::milliseconds wait) const {
    auto deadline = std::chrono::steady_clock::now() + wait;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::optional<std::size_t> findRender(const std::vector<int16_t>& stream,
                                      const std::vector<int16_t>& part, std::size_t from) {
    for (std::size_t at = from & ~std::size_t{1}; at + part.size() <= stream.size(); at += 2) {
        std::size_t i = 0;
        while (i < part.size() && std::abs(stream[at + i] - part[i]) <= 2) ++i;
        if (i == part.size()) return at;
    }
    return std::nullopt;
}

} // namespace bw::test

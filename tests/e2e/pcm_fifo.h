#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace bw::test {

// A sound card for ALSA's file plugin: a FIFO that this drains at 48 kHz, 16-bit stereo, as a
// device would, noting when each sample arrived and when the writer let go.
class PcmFifo {
  public:
    using Clock = std::chrono::system_clock;

    explicit PcmFifo(std::filesystem::path path);
    ~PcmFifo();
    PcmFifo(const PcmFifo&) = delete;
    PcmFifo& operator=(const PcmFifo&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The .asoundrc that makes this the default device.
    std::string asoundrc() const;

    std::vector<int16_t> samples() const;
    std::size_t size() const;
    // When the sample at `index` arrived.
    Clock::time_point arrival(std::size_t index) const;
    int closes() const { return closes_; }
    std::optional<Clock::time_point> lastClose() const;

    // Waits until `ready` holds, at most `wait`.
    bool waitFor(const std::function<bool()>& ready,
                 std::chrono::milliseconds wait = std::chrono::seconds(10)) const;

  private:
    void drain();

    std::filesystem::path path_;
    mutable std::mutex mutex_;
    std::vector<int16_t> samples_;
    std::vector<std::pair<std::size_t, Clock::time_point>> arrivals_; // first sample of a read
    std::optional<Clock::time_point> lastClose_;
    std::atomic<int> closes_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// Where `part` begins in `stream` at or after `from` (in samples), within the dither.
std::optional<std::size_t> findRender(const std::vector<int16_t>& stream,
                                      const std::vector<int16_t>& part, std::size_t from = 0);

} // namespace bw::test

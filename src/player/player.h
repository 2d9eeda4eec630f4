#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/fault.h"
#include "player/audio_output.h"
#include "program/playback.h"

namespace bw {

// Plays one module at a time on an audio thread of its own. Every call from the program's
// thread returns at once, except stopAndWait; the thread loads, decodes and writes.
class Player final : public Playback {
  public:
    using OutputMaker = std::function<std::unique_ptr<AudioOutput>()>;
    // Reads a packed module's member on the loading thread, stopping once `cancelled` holds;
    // its bytes, or why not. The player knows nothing of archives.
    using MemberReader = std::function<Outcome<std::vector<uint8_t>>(
        const std::string& archive, const std::string& member,
        const std::function<bool()>& cancelled)>;

    explicit Player(OutputMaker makeOutput, MemberReader readMember = {});
    ~Player() override;
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Plays the file (with `member`, the module packed in it) from its start in place of
    // whatever plays or loads; answers the ask's number, which status() names once the thread
    // has taken it up.
    uint64_t play(const std::string& path, const std::string& member = {}) override;
    void stop() override;
    // Stops, and returns once the device is closed and the module released.
    void stopAndWait() override;
    // The same, waiting no longer than `limit`; false when the thread did not answer in time or
    // a cancelled load still runs inside the decoder.
    bool stopWithin(std::chrono::milliseconds limit);
    PlayerStatus status() const override;

  private:
    struct Ask {
        uint64_t number = 0;
        bool play = false;
        std::string path, member;
    };

    // With the mutex held: a stop in place of the ask, whose number it returns.
    uint64_t askStop();
    void run();
    void playFile(const Ask& ask);
    bool superseded(uint64_t number) const;
    void report(const PlayerStatus& s);
    void closeOutput();

    OutputMaker makeOutput_;
    MemberReader readMember_;
    std::unique_ptr<AudioOutput> output_; // audio thread only
    std::shared_ptr<std::atomic<int>> loadsLeft_ = std::make_shared<std::atomic<int>>(0);
    bool outputOpen_ = false; // audio thread only

    mutable std::mutex mutex_;
    std::condition_variable asked_, answered_;
    Ask ask_;
    uint64_t done_ = 0; // the last ask the thread has finished with
    bool quit_ = false;
    PlayerStatus status_;
    std::thread thread_; // last: it starts once everything above is made
};

} // namespace bw

#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "player/audio_output.h"
#include "player/player.h"

namespace bw::test {

// What a scripted output was given, shared between the audio thread and the test.
struct OutputLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int16_t> samples;        // every sample written, in order
    std::vector<std::size_t> discardsAt; // samples.size() at each discard
    int opens = 0, closes = 0, drains = 0;
    bool open = false;
    std::string openFailure; // what open() answers
    double speed = 1.0;      // 1: takes samples in real time; 0: as fast as they come

    // Waits until `ready` holds under the lock, at most `wait`; true when it held.
    bool waitFor(const std::function<bool()>& ready,
                 std::chrono::milliseconds wait = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, wait, ready);
    }
    std::size_t size() {
        std::lock_guard lock(mutex);
        return samples.size();
    }
};

// An audio device for tests: 48 kHz, 10 ms periods, everything it is given kept in the log.
class ScriptedOutput : public AudioOutput {
  public:
    explicit ScriptedOutput(std::shared_ptr<OutputLog> log) : log_(std::move(log)) {}

    Fault open() override {
        std::lock_guard lock(log_->mutex);
        if (!log_->openFailure.empty()) return Fault(log_->openFailure);
        ++log_->opens;
        log_->open = true;
        log_->changed.notify_all();
        return {};
    }
    int rate() const override { return 48000; }
    std::size_t periodFrames() const override { return 480; }
    Fault write(const int16_t* stereo, std::size_t frames) override {
        double speed;
        {
            std::lock_guard lock(log_->mutex);
            log_->samples.insert(log_->samples.end(), stereo, stereo + 2 * frames);
            speed = log_->speed;
            log_->changed.notify_all();
        }
        if (speed > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(frames / 48000.0 / speed));
        return {};
    }
    void discard() override {
        note([&] { log_->discardsAt.push_back(log_->samples.size()); });
    }
    void drain() override {
        note([&] { ++log_->drains; });
    }
    void close() override {
        note([&] {
            ++log_->closes;
            log_->open = false;
        });
    }

  private:
    void note(const std::function<void()>& change) {
        std::lock_guard lock(log_->mutex);
        change();
        log_->changed.notify_all();
    }
    std::shared_ptr<OutputLog> log_;
};

inline Player::OutputMaker scriptedOutputs(std::shared_ptr<OutputLog> log) {
    return [log] { return std::make_unique<ScriptedOutput>(log); };
}

} // namespace bw::test

#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/os.h"

namespace bw {

// The threads a pool gets: BLURBWRIGHT_THREADS when it is a number from 1 to 64, otherwise
// the machine's cores, at most 8.
int poolThreads(Os& os);

// A few threads kept for many runs, so that a walk over hundreds of directories starts them
// once, at the first run of more than one item. The calling thread works beside them; a pool
// of one thread is the calling thread alone.
class WorkPool {
  public:
    explicit WorkPool(int threads);
    WorkPool(const WorkPool&) = delete;
    WorkPool& operator=(const WorkPool&) = delete;
    ~WorkPool();

    int threads() const { return static_cast<int>(helpersWanted_) + 1; }

    // Calls work(i) once for every i below count, each on one thread, and deliver(i) in the
    // order of i, one at a time, as soon as work(i) and every deliver before it are done (on
    // whichever thread finished last). work(i) starts only after deliver(i - window)
    // returned, so the caller can keep results in `window` slots. Returns when everything is
    // delivered; the first exception that work or deliver threw is thrown again here, once no
    // thread is busy any more.
    void run(std::size_t count, std::size_t window, const std::function<void(std::size_t)>& work,
             const std::function<void(std::size_t)>& deliver);
    // Every i below count, in any order.
    void run(std::size_t count, const std::function<void(std::size_t)>& work) {
        run(count, count, work, nullptr);
    }

  private:
    void helperLoop();
    bool canTake() const;
    bool finished() const;
    // Runs item i, then delivers what is ready in order unless another thread is at it.
    void workOn(std::size_t i, std::unique_lock<std::mutex>& lock);
    void fail(std::exception_ptr error);

    std::size_t helpersWanted_;
    std::vector<std::thread> helpers_;
    std::mutex mutex_;
    std::condition_variable workReady_;
    bool stopping_ = false;
    bool delivering_ = false;
    int waiting_ = 0; // threads waiting for the window to move
    const std::function<void(std::size_t)>* work_ = nullptr;
    const std::function<void(std::size_t)>* deliver_ = nullptr;
    std::size_t count_ = 0, window_ = 0, next_ = 0, delivered_ = 0, busy_ = 0;
    std::size_t lastWake_ = 0, wakeStep_ = 1; // where the window was when the waiting woke
    std::vector<char> done_;
    std::exception_ptr error_;
};

} // namespace bw

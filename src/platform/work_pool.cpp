#include "platform/work_pool.h"

#include <algorithm>
#include <charconv>
#include <system_error>
#include <utility>

namespace bw {

namespace {

constexpr int mostThreadsByDefault = 8;
constexpr int mostThreads = 64;

} // namespace

int poolThreads(Os& os) {
    const std::string given = os.getEnv("BLURBWRIGHT_THREADS");
    int n = 0;
    auto [end, err] = std::from_chars(given.data(), given.data() + given.size(), n);
    if (err == std::errc() && end == given.data() + given.size() && n >= 1 && n <= mostThreads)
        return n;
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, mostThreadsByDefault);
}

WorkPool::WorkPool(int threads)
    : helpersWanted_(static_cast<std::size_t>(std::max(threads, 1) - 1)) {}

WorkPool::~WorkPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    workReady_.notify_all();
    for (auto& t : helpers_) t.join();
}

bool WorkPool::canTake() const {
    return work_ && next_ < count_ && next_ < delivered_ + window_;
}

bool WorkPool::finished() const {
    return busy_ == 0 && !delivering_ && (delivered_ == count_ || error_);
}

void WorkPool::fail(std::exception_ptr error) {
    if (!error_) error_ = error;
    next_ = count_; // nothing new starts
}

void WorkPool::workOn(std::size_t i, std::unique_lock<std::mutex>& lock) {
    ++busy_;
    const ItemCall work = work_;
    lock.unlock();
    std::exception_ptr thrown;
    try {
        work(i);
    } catch (...) {
        thrown = std::current_exception();
    }
    lock.lock();
    --busy_;
    done_[i] = 1;
    if (thrown) fail(thrown);
    if (!delivering_ && !error_) {
        delivering_ = true;
        while (delivered_ < count_ && done_[delivered_] && !error_) {
            const std::size_t d = delivered_;
            if (deliver_) {
                lock.unlock();
                try {
                    deliver_(d);
                } catch (...) {
                    thrown = std::current_exception();
                }
                lock.lock();
                if (thrown) {
                    fail(thrown);
                    break;
                }
            }
            ++delivered_;
            // The window moved: the waiting threads are woken together once it moved by a
            // step, not one by one, so that a full window costs few switches.
            if (waiting_ > 0 && delivered_ - lastWake_ >= wakeStep_) {
                workReady_.notify_all();
                lastWake_ = delivered_;
            }
        }
        delivering_ = false;
    }
    if (finished()) workReady_.notify_all(); // the caller waits for the end
}

void WorkPool::helperLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++waiting_;
        workReady_.wait(lock, [this] { return stopping_ || canTake(); });
        --waiting_;
        if (stopping_) return;
        workOn(next_++, lock);
    }
}

void WorkPool::run(std::size_t count, std::size_t window, ItemCall work, ItemCall deliver) {
    if (count == 0) return;
    std::unique_lock lock(mutex_);
    work_ = work;
    deliver_ = deliver;
    count_ = count;
    window_ = std::max<std::size_t>(window, 1);
    next_ = delivered_ = lastWake_ = 0;
    wakeStep_ = std::max<std::size_t>(window_ / 4, 1);
    done_.assign(count, 0);
    error_ = nullptr;
    if (waiting_ > 0) workReady_.notify_all();
    // The helpers start with the first run that has work for them: a run over an empty
    // directory, or a single file, costs no thread at all. Starting a thread takes tens of
    // microseconds, so each one is started with the work already there and takes it up at
    // once, and the items left go up as they start.
    if (count > 1 && helpers_.size() < helpersWanted_) {
        lock.unlock();
        try {
            while (helpers_.size() < helpersWanted_)
                helpers_.emplace_back([this] { helperLoop(); });
        } catch (const std::system_error&) {
            // The threads already up carry the run; the caller must not leave while they
            // work on its items.
        }
        lock.lock();
    }
    for (;;) {
        if (canTake()) {
            workOn(next_++, lock);
            continue;
        }
        if (finished()) break;
        ++waiting_;
        // Woken when the window moves, or at the end of the run.
        workReady_.wait(lock, [this] { return canTake() || finished(); });
        --waiting_;
    }
    work_ = nullptr;
    deliver_ = nullptr;
    count_ = 0;
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

} // namespace bw

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/claimed_work.h"

namespace bw {
namespace {

// Every item is done exactly once, whether a thread or the caller claims it, and a claim of
// an item a thread holds returns once that item is done.
TEST(ClaimedWork, EachItemIsDoneOnceWhoeverClaimsIt) {
    constexpr std::size_t count = 20000;
    std::vector<std::atomic<int>> times(count);
    ClaimedWork work;
    work.reset(count);
    work.run(4, [&](std::size_t i) { times[i].fetch_add(1); });
    for (std::size_t i = count; i-- > 0;) {
        if (work.claim(i)) {
            times[i].fetch_add(1);
            work.finish(i);
        }
        ASSERT_TRUE(work.done(i));
        ASSERT_EQ(times[i].load(), 1) << i;
    }
    EXPECT_TRUE(work.allDone());
}

// Stopped, the threads leave what they did not reach for the caller.
TEST(ClaimedWork, AStopLeavesTheRestToTheCaller) {
    constexpr std::size_t count = 1000;
    std::atomic<std::size_t> done{0};
    ClaimedWork work;
    work.reset(count);
    work.run(2, [&](std::size_t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        done.fetch_add(1);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    work.stop();
    EXPECT_FALSE(work.running());
    std::size_t mine = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (work.claim(i)) {
            ++mine;
            work.finish(i);
        }
    EXPECT_EQ(mine + done.load(), count);
    EXPECT_GT(mine, 0u);
    EXPECT_TRUE(work.allDone());
}

} // namespace
} // namespace bw

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <vector>

#include "ParallelFor.h"

namespace {

TEST(ParallelFor, RunsEveryTaskExactlyOnce) {
    for (size_t taskCount : {0u, 1u, 3u, 1000u}) {
        std::vector<std::atomic<int>> runs(taskCount);
        parallelFor(taskCount, [&](size_t task) { ++runs[task]; });
        for (size_t task = 0; task < taskCount; ++task) {
            EXPECT_EQ(runs[task].load(), 1) << "task " << task << " of " << taskCount;
        }
    }
}

TEST(ParallelFor, ASingleTaskRunsOnTheCallingThread) {
    std::thread::id ranOn;
    parallelFor(1, [&](size_t) { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(ParallelFor, RunsOnNoMoreThreadsThanAllowed) {
    for (size_t mostWorkers : {size_t(1), size_t(2)}) {
        std::mutex lock;
        std::set<std::thread::id> threads;
        parallelFor(
            64,
            [&](size_t) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                const std::lock_guard<std::mutex> guard(lock);
                threads.insert(std::this_thread::get_id());
            },
            mostWorkers);
        EXPECT_LE(threads.size(), mostWorkers);
    }
}

TEST(ParallelFor, RunTogetherRunsBothAndPassesOnAFailure) {
    std::atomic<int> ran{0};
    runTogether([&] { ++ran; }, [&] { ++ran; });
    EXPECT_EQ(ran.load(), 2);
    EXPECT_THROW(runTogether([] {}, [] { throw std::bad_alloc(); }), std::bad_alloc);
}

}  // namespace

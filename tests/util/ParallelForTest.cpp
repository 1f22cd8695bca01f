#include <gtest/gtest.h>

#include <atomic>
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

}  // namespace

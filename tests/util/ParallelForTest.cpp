#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <vector>

#include <stlmesh/ParallelFor.h>

#if defined(__unix__)
#include <sys/wait.h>
#include <unistd.h>
#endif

using stlmesh::parallelFor;
using stlmesh::runTogether;
using stlmesh::usableCoreCount;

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

// The threads that ran a call of tasks long enough for every thread to
// take some.
std::set<std::thread::id> threadsThatRan(size_t taskCount, size_t mostWorkers) {
    std::mutex lock;
    std::set<std::thread::id> threads;
    parallelFor(
        taskCount,
        [&](size_t) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const std::lock_guard<std::mutex> guard(lock);
            threads.insert(std::this_thread::get_id());
        },
        mostWorkers);
    return threads;
}

// A cap on the process's cores, lifted at the end of the test.
class CoreLimit {
public:
    explicit CoreLimit(size_t cores) { stlmesh::limitUsableCores(cores); }
    ~CoreLimit() { stlmesh::limitUsableCores(0); }
    CoreLimit(const CoreLimit&) = delete;
    CoreLimit& operator=(const CoreLimit&) = delete;
};

TEST(ParallelFor, ACoreLimitCapsTheUsableCoresOfEveryCall) {
    const size_t cores = usableCoreCount();
    const struct { size_t limit, usable; } cases[] = {{1, 1}, {cores + 1, cores}, {0, cores}};
    for (const auto& limited : cases) {
        const CoreLimit limit(limited.limit);
        EXPECT_EQ(usableCoreCount(), limited.usable) << "limit " << limited.limit;
        EXPECT_LE(threadsThatRan(32, 4).size(), limited.usable) << "limit " << limited.limit;
    }
}

// A cap for a while keeps a lower one set before it and puts back whatever
// it found, even when that was no cap at all.
TEST(ParallelFor, ACoreCapKeepsALowerLimitAndPutsBackTheOneItFound) {
    const size_t cores = usableCoreCount();
    const struct {
        size_t limit, cap, usableWithin, usableAfter;
    } cases[] = {{0, 1, 1, cores}, {1, cores + 1, 1, 1}, {0, cores + 1, cores, cores}};
    for (const auto& capped : cases) {
        const CoreLimit limit(capped.limit);
        {
            const stlmesh::CoreCap cap(capped.cap);
            EXPECT_EQ(usableCoreCount(), capped.usableWithin) << "limit " << capped.limit;
        }
        EXPECT_EQ(usableCoreCount(), capped.usableAfter) << "limit " << capped.limit;
    }
}

TEST(ParallelFor, RunsOnNoMoreThreadsThanAllowed) {
    for (size_t mostWorkers : {size_t(1), size_t(2)}) {
        EXPECT_LE(threadsThatRan(32, mostWorkers).size(), mostWorkers);
    }
}

// The threads kept for parallelFor serve one call at a time; a call made
// from inside a task, or while they are busy, must still run every task.
TEST(ParallelFor, NestedCallsRunEveryTask) {
    std::vector<std::atomic<int>> runs(8 * 100);
    parallelFor(
        8,
        [&](size_t outer) {
            parallelFor(
                100, [&](size_t inner) { ++runs[100 * outer + inner]; }, 4);
        },
        4);
    for (size_t task = 0; task < runs.size(); ++task) EXPECT_EQ(runs[task].load(), 1) << task;
}

// Calls made at once on several threads share the cores: the threads they
// add to their callers never bring the tasks in progress beyond the cores,
// whatever each call asks for; only a caller that finds every core taken
// adds itself. An upper bound, which holds however the threads are
// scheduled.
TEST(ParallelFor, CallsOnSeveralThreadsShareTheCores) {
    const size_t callers = 4;
    std::atomic<size_t> inProgress{0}, most{0};
    const auto call = [&] {
        parallelFor(
            64,
            [&](size_t) {
                const size_t now = ++inProgress;
                for (size_t seen = most.load(); now > seen;) {
                    if (most.compare_exchange_weak(seen, now)) break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                --inProgress;
            },
            8);
    };
    std::vector<std::thread> threads;
    for (size_t i = 0; i < callers; ++i) threads.emplace_back(call);
    for (std::thread& thread : threads) thread.join();
    EXPECT_LE(most.load(), usableCoreCount() + callers - 1);
}

#if defined(__unix__)
// Whether a call's tasks reach a second thread. Each task waits for one, so
// the answer does not depend on how soon the threads are scheduled (a busy
// caller could otherwise take every task); only a call that never starts a
// second thread waits out the half minute.
bool secondThreadJoins() {
    std::mutex lock;
    std::condition_variable joined;
    std::set<std::thread::id> threads;
    parallelFor(
        4,
        [&](size_t) {
            std::unique_lock<std::mutex> guard(lock);
            threads.insert(std::this_thread::get_id());
            joined.notify_all();
            joined.wait_for(guard, std::chrono::seconds(30), [&] { return threads.size() >= 2; });
        },
        4);
    return threads.size() >= 2;
}

// A child made by fork has none of its parent's threads: its calls must
// neither wait for them nor be left to run on one thread.
TEST(ParallelFor, AForkedChildRunsItsCallsOnThreadsOfItsOwn) {
    if (usableCoreCount() < 2) GTEST_SKIP() << "one core: every call runs on the caller";
    // The parent's threads are started and idle before the fork: a thread
    // still starting holds locks of the C library's that the child would
    // inherit held.
    threadsThatRan(32, 4);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(secondThreadJoins() ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
#endif

TEST(ParallelFor, RunTogetherRunsBothAndPassesOnAFailure) {
    std::atomic<int> ran{0};
    runTogether([&] { ++ran; }, [&] { ++ran; });
    EXPECT_EQ(ran.load(), 2);
    EXPECT_THROW(runTogether([] {}, [] { throw std::bad_alloc(); }), std::bad_alloc);
}

}  // namespace

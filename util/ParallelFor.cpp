#include "ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace {

// Enough to saturate memory bandwidth on the machines we meet; more threads
// only add start-up cost.
constexpr size_t kMostWorkers = 8;

}  // namespace

// On Linux the cores of the affinity mask (taskset, a container's CPU set),
// which the standard library's count ignores; more threads than cores only
// take turns, at a cost.
size_t usableCoreCount() {
#if defined(__linux__)
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return size_t(CPU_COUNT(&allowed));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

size_t parallelWorkerCount() {
    return std::min(usableCoreCount(), kMostWorkers);
}

void parallelFor(size_t taskCount, const std::function<void(size_t task)>& task) {
    parallelFor(taskCount, task, parallelWorkerCount());
}

void parallelFor(size_t taskCount, const std::function<void(size_t task)>& task,
                 size_t mostWorkers) {
    const size_t workers = std::min(taskCount, mostWorkers);
    if (workers <= 1) {
        for (size_t i = 0; i < taskCount; ++i) task(i);
        return;
    }
    // An exception that leaves a helper thread would end the process: the
    // first one is kept, the remaining tasks are skipped, and it is thrown
    // again on the calling thread once every helper has stopped.
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto work = [&] {
        try {
            for (size_t i = next++; i < taskCount; i = next++) task(i);
        } catch (...) {
            const std::lock_guard<std::mutex> guard(failureLock);
            if (!failure) failure = std::current_exception();
            next = taskCount;
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(workers - 1);
    for (size_t i = 1; i < workers; ++i) {
        // A thread that cannot be started leaves its share to the others.
        try {
            helpers.emplace_back(work);
        } catch (...) {
            break;
        }
    }
    work();
    for (std::thread& helper : helpers) helper.join();
    if (failure) std::rethrow_exception(failure);
}

void runTogether(const std::function<void()>& first, const std::function<void()>& second) {
    parallelFor(
        2, [&](size_t task) { task == 0 ? first() : second(); }, usableCoreCount());
}

#include "ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace {

// Enough to saturate memory bandwidth on the machines we meet; more threads
// only add start-up cost.
constexpr size_t kMostWorkers = 8;

// The cores this process may run on: on Linux those of its affinity mask
// (taskset, a container's CPU set), which the standard library's count
// ignores; more threads than cores only take turns, at a cost.
size_t usableCores() {
#if defined(__linux__)
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return size_t(CPU_COUNT(&allowed));
#endif
    return std::thread::hardware_concurrency();
}

}  // namespace

size_t parallelWorkerCount() {
    return std::clamp<size_t>(usableCores(), 1, kMostWorkers);
}

void parallelFor(size_t taskCount, const std::function<void(size_t task)>& task) {
    const size_t workers = std::min(taskCount, parallelWorkerCount());
    if (workers <= 1) {
        for (size_t i = 0; i < taskCount; ++i) task(i);
        return;
    }
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < taskCount; i = next++) task(i);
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
}

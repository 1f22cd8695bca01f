#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

#include <stlmesh/ParallelFor.h>
#include <stlmesh/WorkerPool.h>

#if defined(__linux__)
#include <sched.h>
#endif

namespace stlmesh {

namespace {

// Enough to saturate memory bandwidth on the machines we meet; more threads
// only add start-up cost.
constexpr size_t kMostWorkers = 8;

// Threads started for one job, where the pool is busy with another.
void runOnNewThreads(ParallelJob& job, size_t workers) {
    std::vector<std::thread> helpers;
    helpers.reserve(workers - 1);
    for (size_t i = 1; i < workers; ++i) {
        // A thread that cannot be started leaves its share to the others.
        try {
            helpers.emplace_back([&job] { job.runTasks(); });
        } catch (...) {
            break;
        }
    }
    job.runTasks();
    for (std::thread& helper : helpers) helper.join();
}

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

// An exception that leaves a helper thread would end the process: the first
// one is kept, the remaining tasks are skipped, and it is thrown again on the
// calling thread once every helper has stopped.
void parallelFor(size_t taskCount, const std::function<void(size_t task)>& task,
                 size_t mostWorkers) {
    const size_t workers = std::min(taskCount, mostWorkers);
    if (workers <= 1) {
        for (size_t i = 0; i < taskCount; ++i) task(i);
        return;
    }
    ParallelJob job(taskCount, task);
    if (!WorkerPool::ofThisProcess().tryRun(job, workers)) runOnNewThreads(job, workers);
    if (job.failure) std::rethrow_exception(job.failure);
}

// The first function gets a thread of its own rather than the pool, which
// stays free for the parallelFor calls the second may make.
void runTogether(const std::function<void()>& first, const std::function<void()>& second) {
    if (usableCoreCount() < 2) {
        first();
        second();
        return;
    }
    std::exception_ptr firstFailure;
    std::thread helper;
    try {
        helper = std::thread([&] {
            try {
                first();
            } catch (...) {
                firstFailure = std::current_exception();
            }
        });
    } catch (...) {
        first();
    }
    std::exception_ptr secondFailure;
    try {
        second();
    } catch (...) {
        secondFailure = std::current_exception();
    }
    if (helper.joinable()) helper.join();
    if (firstFailure) std::rethrow_exception(firstFailure);
    if (secondFailure) std::rethrow_exception(secondFailure);
}

}  // namespace stlmesh

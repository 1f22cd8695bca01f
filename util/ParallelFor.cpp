#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include <stlmesh/HelperThread.h>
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

// The threads at work on calls in the process, their callers included.
std::atomic<size_t> threadsAtWork{0};

// limitUsableCores's cap; 0 for none.
std::atomic<size_t> coreLimit{0};

// A call's share of the cores: up to `wanted` threads, fewer where calls on
// other threads hold the rest, and at least the caller itself. Threads
// reading at once (a batch of files on a pool of Python threads) would each
// start a full set, many times the cores, which only take turns: 8 threads
// reading 16 files of 1M triangles start 636 threads without the shares and
// 190 with them, and run 1.3x against 1.6x to 2.5x as fast as one thread (a
// machine under load 20). Handed back when the call ends.
class CoreShare {
public:
    explicit CoreShare(size_t wanted) {
        const size_t cores = usableCoreCount();
        size_t atWork = threadsAtWork.load();
        do {
            count = atWork >= cores ? 1 : std::min(wanted, cores - atWork);
        } while (!threadsAtWork.compare_exchange_weak(atWork, atWork + count));
    }
    ~CoreShare() { threadsAtWork -= count; }
    CoreShare(const CoreShare&) = delete;
    CoreShare& operator=(const CoreShare&) = delete;

    size_t threads() const { return count; }

private:
    size_t count = 1;
};

// Threads started for one job, where the pool is busy with another.
void runOnNewThreads(ParallelJob& job, size_t workers) {
    const std::function<void()> work = [&job] { job.runTasks(); };
    std::vector<HelperThread> helpers(workers - 1);
    size_t started = 0;
    // A thread that cannot be started leaves its share to the others.
    while (started < helpers.size() && helpers[started].start(work)) ++started;
    job.runTasks();
    for (size_t i = 0; i < started; ++i) helpers[i].join();
}

}  // namespace

// On Linux the cores of the affinity mask (taskset, a container's CPU set),
// which the standard library's count ignores; more threads than cores only
// take turns, at a cost.
size_t usableCoreCount() {
    size_t cores = std::max(1u, std::thread::hardware_concurrency());
#if defined(__linux__)
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = size_t(CPU_COUNT(&allowed));
#endif
    const size_t limit = coreLimit.load();
    return limit == 0 ? cores : std::min(cores, limit);
}

void limitUsableCores(size_t cores) {
    coreLimit = cores;
}

CoreCap::CoreCap(size_t cores) : previous(coreLimit.load()) {
    coreLimit = previous == 0 ? cores : std::min(previous, cores);
}

CoreCap::~CoreCap() {
    coreLimit = previous;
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
    const CoreShare share(workers);
    if (share.threads() <= 1) {
        job.runTasks();
    } else if (!WorkerPool::ofThisProcess().tryRun(job, share.threads())) {
        runOnNewThreads(job, share.threads());
    }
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
    const std::function<void()> guardedFirst = [&] {
        try {
            first();
        } catch (...) {
            firstFailure = std::current_exception();
        }
    };
    HelperThread helper;
    const bool started = helper.start(guardedFirst);
    if (!started) guardedFirst();
    std::exception_ptr secondFailure;
    try {
        second();
    } catch (...) {
        secondFailure = std::current_exception();
    }
    if (started) helper.join();
    if (firstFailure) std::rethrow_exception(firstFailure);
    if (secondFailure) std::rethrow_exception(secondFailure);
}

}  // namespace stlmesh

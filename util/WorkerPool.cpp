#include <algorithm>

#include <stlmesh/HelperThread.h>
#include <stlmesh/WorkerPool.h>

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#define STLVIEW_HAS_FORK 1
#endif

namespace stlmesh {

void ParallelJob::runTasks() {
    try {
        for (size_t i = next++; i < taskCount; i = next++) task(i);
    } catch (...) {
        const std::lock_guard<std::mutex> guard(failureLock);
        if (!failure) failure = std::current_exception();
        next = taskCount;
    }
}

// Never destroyed: its threads wait for work until the process ends, and a
// pool destroyed at exit would have to stop threads that may be serving.
WorkerPool& WorkerPool::ofThisProcess() {
    static std::mutex creation;
    static WorkerPool* pool = nullptr;
#ifdef STLVIEW_HAS_FORK
    static pid_t owner = 0;
    const std::lock_guard<std::mutex> guard(creation);
    if (pool == nullptr || owner != getpid()) {
        pool = new WorkerPool;
        owner = getpid();
    }
#else
    const std::lock_guard<std::mutex> guard(creation);
    if (pool == nullptr) pool = new WorkerPool;
#endif
    return *pool;
}

bool WorkerPool::tryRun(ParallelJob& newJob, size_t workers) {
    const std::unique_lock<std::mutex> busy(use, std::try_to_lock);
    if (!busy.owns_lock()) return false;
    growTo(workers - 1);
    {
        const std::lock_guard<std::mutex> guard(lock);
        job = &newJob;
        wanted = std::min(workers - 1, helpers);
        ++generation;
    }
    wake.notify_all();
    newJob.runTasks();
    // Every task has been taken: no helper may join any more, and the job,
    // which lives in the caller, must outlast the helpers inside it.
    std::unique_lock<std::mutex> guard(lock);
    wanted = 0;
    finished.wait(guard, [this] { return working == 0; });
    job = nullptr;
    return true;
}

// A thread that cannot be started leaves its share to the others.
void WorkerPool::growTo(size_t helperCount) {
    while (helpers < helperCount) {
        HelperThread helper;
        if (!helper.start(serveForever)) return;
        helper.detach();
        const std::lock_guard<std::mutex> guard(lock);
        ++helpers;
    }
}

void WorkerPool::serve() {
    unsigned long long served = 0;
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        wake.wait(guard, [&] { return generation != served && wanted > 0; });
        served = generation;
        --wanted;
        ++working;
        ParallelJob* current = job;
        guard.unlock();
        current->runTasks();
        guard.lock();
        if (--working == 0) finished.notify_all();
    }
}

}  // namespace stlmesh

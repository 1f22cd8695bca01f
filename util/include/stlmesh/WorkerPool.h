#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>

namespace stlmesh {

// One call of parallelFor: task(0) ... task(taskCount - 1), taken in turn by
// every thread that works on it. The first exception a task throws is kept
// in failure, and the tasks not yet started are skipped.
struct ParallelJob {
    ParallelJob(size_t count, const std::function<void(size_t task)>& work)
        : task(work), taskCount(count) {}

    // Runs tasks until none is left; never throws.
    void runTasks();

    const std::function<void(size_t task)>& task;
    const size_t taskCount;
    std::atomic<size_t> next{0};
    std::mutex failureLock;
    std::exception_ptr failure;
};

// Threads kept waiting for jobs, so that a job does not start threads anew:
// starting one costs tens of microseconds, and a read runs hundreds of jobs.
// The pool serves one job at a time; a job that finds it busy (a parallelFor
// inside a task, or on another thread) is turned away and must start its own
// threads. The pool of a process lives until the process ends; a child made
// by fork, which has none of its threads, gets a pool of its own.
class WorkerPool {
public:
    static WorkerPool& ofThisProcess();

    // Where the pool is free, runs the job on up to `workers` threads, the
    // calling one included, and returns true once every task has run;
    // returns false, doing nothing, where it is busy.
    bool tryRun(ParallelJob& job, size_t workers);

private:
    WorkerPool() = default;
    void growTo(size_t helperCount);
    void serve();

    // What every helper runs, kept for as long as they run.
    const std::function<void()> serveForever = [this] { serve(); };

    std::mutex use;   // held while the pool serves a job
    std::mutex lock;  // guards everything below
    std::condition_variable wake;
    std::condition_variable finished;
    size_t helpers = 0;
    ParallelJob* job = nullptr;
    unsigned long long generation = 0;  // counts the jobs handed out
    size_t wanted = 0;                  // helpers the current job may still take
    size_t working = 0;                 // helpers inside the current job
};

}  // namespace stlmesh

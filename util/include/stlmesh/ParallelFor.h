#pragma once

#include <cstddef>
#include <functional>

namespace stlmesh {

// Runs task(0), task(1), ... task(taskCount - 1), spread over a few threads
// that take the next task number as they finish one. Returns when every task
// has run. Tasks must not depend on one another's order; each must write
// only data that no other task touches. With one task, or on a machine that
// reports a single core, everything runs on the calling thread. An exception
// thrown by a task (std::bad_alloc) stops the tasks not yet started and is
// thrown again from parallelFor once all threads have finished. At most
// mostWorkers threads run, the calling one included. Calls running at once
// (on several threads, or from inside a task) share the usable cores: the
// threads a call adds to its caller never bring the threads at work on calls
// beyond the cores, and a call that finds them all taken runs on its caller
// alone. The threads are kept between calls; a call made while they serve
// another starts threads of its own.
void parallelFor(size_t taskCount, const std::function<void(size_t task)>& task,
                 size_t mostWorkers);
// With the usual number of threads, parallelWorkerCount().
void parallelFor(size_t taskCount, const std::function<void(size_t task)>& task);

// Runs both functions at once, on two threads where there are two cores, and
// returns when both have run. An exception from either is thrown again once
// both have stopped.
void runTogether(const std::function<void()>& first, const std::function<void()>& second);

// The usable cores, up to a few: work that streams through memory gains
// nothing from more threads, which only add their start-up cost.
size_t parallelWorkerCount();
// Every usable core: for work bound by computation, which keeps gaining.
size_t usableCoreCount();
// Caps usableCoreCount() for the whole process at `cores`; 0 lifts the cap.
// For a process that shares the machine with others doing the same work (a
// worker of a batch run among one per core): each taking every core would
// start many times the cores in threads, which only take turns.
void limitUsableCores(size_t cores);

// While it lives, caps usableCoreCount() at `cores` (at least 1) as
// limitUsableCores does, unless a lower cap is set already; then puts back
// the cap it found. For work that spends less CPU time on fewer threads,
// inside a process that goes on to other work.
class CoreCap {
public:
    explicit CoreCap(size_t cores);
    ~CoreCap();
    CoreCap(const CoreCap&) = delete;
    CoreCap& operator=(const CoreCap&) = delete;

private:
    size_t previous;
};

}  // namespace stlmesh

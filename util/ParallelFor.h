#pragma once

#include <cstddef>
#include <functional>

// Runs task(0), task(1), ... task(taskCount - 1), spread over a few threads
// that take the next task number as they finish one. Returns when every task
// has run. Tasks must not depend on one another's order; each must write
// only data that no other task touches. With one task, or on a machine that
// reports a single core, everything runs on the calling thread. An exception
// thrown by a task (std::bad_alloc) stops the tasks not yet started and is
// thrown again from parallelFor once all threads have finished.
void parallelFor(size_t taskCount, const std::function<void(size_t task)>& task);

// The number of threads parallelFor uses at most.
size_t parallelWorkerCount();

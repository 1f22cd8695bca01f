#pragma once

#include <functional>

#if defined(__unix__) || defined(__APPLE__)
#include <pthread.h>
#else
#include <thread>
#endif

namespace stlmesh {

// A thread for the library's own helpers, which are many (one per core) and
// small. On POSIX systems it gets a stack of kStackBytes rather than the
// default (often 8 MB, all of it address space), and the new thread never
// touches the C library's heap to start or end: a std::thread frees its
// start-up state there, on which glibc makes a heap for the thread with
// 64 MB of address space reserved. A read under an address-space limit
// (ulimit -v) had to spare both for every core.
class HelperThread {
public:
    // Enough for the library's tasks, which keep large data on the heap.
    static constexpr size_t kStackBytes = size_t(2) << 20;

    HelperThread() = default;
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    // Runs body on a new thread; false when none could be started. body must
    // stay valid until the thread has returned from it, and must not throw.
    bool start(const std::function<void()>& body);
    // Waits for a started thread to end.
    void join();
    // Lets a started thread run on its own; it may no longer be joined.
    void detach();

private:
#if defined(__unix__) || defined(__APPLE__)
    pthread_t handle{};
#else
    std::thread thread;
#endif
};

}  // namespace stlmesh

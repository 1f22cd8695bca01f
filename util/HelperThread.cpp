/*
 * Runs a callable on one helper thread, through POSIX threads with a chosen stack size or through
 * std::thread elsewhere. After a successful start() the caller makes one call to join() or
 * detach(); after a failed one there is no thread to wait for. The callable is passed by address,
 * not copied, so it must outlive its run.
 */
#include <stlmesh/HelperThread.h>

namespace stlmesh {

#if defined(__unix__) || defined(__APPLE__)

namespace {

void* runHelperBody(void* body) {
    (*static_cast<const std::function<void()>*>(body))();
    return nullptr;
}

}  // namespace

bool HelperThread::start(const std::function<void()>& body) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    pthread_attr_setstacksize(&attributes, kStackBytes);
    // pthread_create takes a plain void*, so const is cast away here and put back in
    // runHelperBody.
    void* const argument = const_cast<std::function<void()>*>(&body);
    const bool started = pthread_create(&handle, &attributes, runHelperBody, argument) == 0;
    pthread_attr_destroy(&attributes);
    return started;
}

void HelperThread::join() {
    pthread_join(handle, nullptr);
}

void HelperThread::detach() {
    pthread_detach(handle);
}

#else

bool HelperThread::start(const std::function<void()>& body) {
    try {
        thread = std::thread([&body] { body(); });
        return true;
    } catch (...) {
        return false;
    }
}

void HelperThread::join() {
    thread.join();
}

void HelperThread::detach() {
    thread.detach();
}

#endif

}  // namespace stlmesh

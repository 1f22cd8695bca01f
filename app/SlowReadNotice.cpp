/*
 * Announces a read only when it outlasts a delay. A helper thread sleeps on a condition variable,
 * and the destructor sets the flag, wakes the thread and joins it, so the stream is free again
 * once the notice is gone.
 */
#include "SlowReadNotice.h"

#include <chrono>
#include <iostream>

#include <stlmesh/MeshFileReader.h>
#include <stlmesh/ProgressLine.h>

using stlmesh::ProgressLine;
using stlmesh::readMeshFile;
using stlmesh::standardErrorIsTerminal;
using stlmesh::StlModel;

SlowReadNotice::SlowReadNotice(std::ostream& stream, bool shown, const std::string& path,
                               double delaySeconds) {
    if (!shown) return;
    // Without a thread the read simply goes unannounced.
    try {
        helper =
            std::thread(&SlowReadNotice::showWhileSlow, this, std::ref(stream), path, delaySeconds);
    } catch (...) {
    }
}

SlowReadNotice::~SlowReadNotice() {
    {
        const std::lock_guard<std::mutex> lock(mutex);
        readEnded = true;
    }
    ended.notify_one();
    if (helper.joinable()) helper.join();
}

void SlowReadNotice::showWhileSlow(std::ostream& stream, std::string path, double delaySeconds) {
    std::unique_lock<std::mutex> lock(mutex);
    const auto delay = std::chrono::duration<double>(delaySeconds);
    // The predicate covers a read that ended before this wait began, when the notification found
    // nobody waiting, and it ignores spurious wake-ups.
    if (ended.wait_for(lock, delay, [this] { return readEnded; })) return;
    ProgressLine line(stream, true, 1);
    line.show(0, path);
    ended.wait(lock, [this] { return readEnded; });
}

bool readWithNotice(StlModel& model, const char* path) {
    // Destroyed after the read has returned its result, which ends the notice.
    const SlowReadNotice notice(std::cerr, standardErrorIsTerminal(), path);
    return readMeshFile(model, path);
}

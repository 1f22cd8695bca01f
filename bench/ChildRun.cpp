/*
 * Runs work in a forked child and brings its result back as raw bytes through a pipe. timeBody
 * takes the figures inside the child, around the body; resultInChild does the forking for both
 * public functions. A failed pipe or a short read gives a zeroed result.
 */
#include "ChildRun.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "PeakMemory.h"

namespace {

double cpuMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct ClockStart {
    PeakMemory::Sample memory{};
    std::chrono::steady_clock::time_point wall;
    double cpuMs = 0;

    // Wall time is read last, so that the memory sampling and the CPU reading stay outside it. A
    // second call overwrites the first, which is how startClock drops the preparation from the
    // figures.
    void take() {
        memory = PeakMemory::startSampling();
        cpuMs = cpuMilliseconds();
        wall = std::chrono::steady_clock::now();
    }
};

RunResult timeBody(const TimedBody& body) {
    ClockStart start;
    start.take();
    body([&] { start.take(); });
    const auto stop = std::chrono::steady_clock::now();
    RunResult result;
    result.wallMs = std::chrono::duration<double, std::milli>(stop - start.wall).count();
    result.cpuMs = cpuMilliseconds() - start.cpuMs;
    result.peakBytes = PeakMemory::peakSince(start.memory);
    return result;
}

// What compute returns, worked out in a child and sent back through a pipe.
template <class Result>
Result resultInChild(const std::function<Result()>& compute) {
    // Result crosses as plain bytes, so it must hold no pointers or owning members.
    int channel[2];
    if (pipe(channel) != 0) return Result{};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const Result result = compute();
        const bool written = ::write(channel[1], &result, sizeof result) == ssize_t(sizeof result);
        // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
        // otherwise run or be printed twice.
        _exit(written ? 0 : 1);
    }
    // With the parent's write end closed, the read below ends even if the child dies without
    // writing.
    close(channel[1]);
    Result result;
    const bool received = ::read(channel[0], &result, sizeof result) == ssize_t(sizeof result);
    close(channel[0]);
    waitpid(child, nullptr, 0);
    return received ? result : Result{};
}

}  // namespace

RunResult runInChild(const TimedBody& body) {
    return resultInChild<RunResult>([&] { return timeBody(body); });
}

double figureInChild(const std::function<double()>& compute) {
    return resultInChild<double>(compute);
}

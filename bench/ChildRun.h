#pragma once

#include <cstdint>
#include <functional>

// One timed run in a child process of its own, so that no run inherits memory
// that an earlier one left in the heap (which would hide page faults and
// peaks), as when a program starts and opens its file. Linux only (fork,
// getrusage, /proc).
struct RunResult {
    double wallMs = 0;
    double cpuMs = 0;        // user and system time of every thread of the child
    uint64_t peakBytes = 0;  // resident memory added at the peak
};

// What a run does before its clock starts (reading a file into memory for a
// peer that works on corners already held) stays outside the figures: the
// body calls startClock once its preparation is done, or never, in which
// case the whole body is timed.
using TimedBody = std::function<void(const std::function<void()>& startClock)>;

RunResult runInChild(const TimedBody& body);

// A figure worked out in a child process of its own (0 when the child
// fails), for work in the benchmark's own process that would otherwise
// leave its heap grown for every run forked after it: after one model read
// there, the paired ratio of the weld's CPU time to the remap's at 1M
// triangles read 1.30 where fresh children give 0.81.
double figureInChild(const std::function<double()>& compute);

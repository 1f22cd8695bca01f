#pragma once

#include <cstdint>

namespace stlmesh {

// Elapsed wall-clock time between a start and a stop, or the moment of
// reading. Reads the real-time clock (not a monotonic one), so a backwards
// adjustment of the system time can give a smaller or negative value, which
// is returned unchanged. Not synchronised: one thread per instance.
//
// A new stopwatch is running. While running, every query first takes a new
// clock reading into stopTime, so a query is not read-only.
class Stopwatch {
public:
    Stopwatch();

    void start();
    void stop();

    double elapsedNanoseconds();
    double elapsedMicroseconds();
    double elapsedMilliseconds();
    double elapsedSeconds();
    double elapsed();  // seconds, the same as elapsedSeconds()

private:
    static int64_t now();
    double elapsedScaled(double factor);

    int64_t startTime;
    int64_t stopTime;
    int32_t stopped;
};

}  // namespace stlmesh

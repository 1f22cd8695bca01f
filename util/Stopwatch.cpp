#include <ctime>

#include <stlmesh/Stopwatch.h>

namespace stlmesh {

Stopwatch::Stopwatch() : startTime(now()), stopTime(startTime), stopped(0) {}

int64_t Stopwatch::now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + int64_t(ts.tv_nsec);
}

void Stopwatch::start() {
    stopped = 0;
    startTime = now();
}

void Stopwatch::stop() {
    stopped = 1;
    stopTime = now();
}

// Elapsed values are multiplied by a fixed factor rather than divided, so the
// units agree exactly with what the viewer has always shown.
double Stopwatch::elapsedScaled(double factor) {
    if (stopped == 0) stopTime = now();
    return double(stopTime - startTime) * factor;
}

double Stopwatch::elapsedNanoseconds() {
    return elapsedScaled(1.0);
}
double Stopwatch::elapsedMicroseconds() {
    return elapsedScaled(0.001);
}
double Stopwatch::elapsedMilliseconds() {
    return elapsedScaled(0.000001);
}
double Stopwatch::elapsedSeconds() {
    return elapsedScaled(0.000000001);
}
double Stopwatch::elapsed() {
    return elapsedSeconds();
}

}  // namespace stlmesh

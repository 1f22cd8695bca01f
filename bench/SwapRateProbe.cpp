// A preload that measures the frame rate of a GLUT program under Xvfb, with
// no cost in normal runs (the program knows nothing of it):
//
//   SWAP_RATE_KEYS=" i" LD_PRELOAD=libswap_rate_probe.so stlview mesh.stl
//
// It watches glutKeyboardFunc, glDrawElements and glXSwapBuffers. At the
// first swap after a frame that drew elements (the first model frame) it
// presses the keys of SWAP_RATE_KEYS, in order, through the program's own
// keyboard callback, so any of the viewer's paths can be measured. After a
// second of settling (the deferred upload, the driver's first compiles) it
// counts swaps for SWAP_RATE_SECONDS (default 5), writes "swaps per second: R"
// to standard error, with the CPU milliseconds per swap of the drawing thread
// and of the whole process (the driver's threads too), and ends the process.
//
// With SWAP_RATE_DRAG=1 it holds the left button down from the first model
// frame on and moves the pointer one pixel to the right before every swap,
// through the program's own mouse callbacks: the rate of orbiting. With
// SWAP_RATE_SETTLE=S it settles for S seconds instead of one (a large
// model's preview, whole read and simplified level come first).
//
// Load on a shared machine moves the rate by a tenth; instruction counts do
// not move at all. With SWAP_RATE_FRAMES=N it counts N swaps instead of a
// time, and under callgrind (--separate-threads=yes) it zeroes the counters
// where the count starts and dumps them where it ends, so the dump holds
// exactly N frames of the drawing thread:
//
//   SWAP_RATE_FRAMES=20 LD_PRELOAD=libswap_rate_probe.so valgrind
//       --tool=callgrind --separate-threads=yes stlview mesh.stl

#include <GL/gl.h>
#include <GL/glx.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "ModelDrawWatch.h"

// The callgrind marks are no-ops outside valgrind; without its header there
// are none.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS
#endif

namespace {

using KeyboardCallback = void (*)(unsigned char, int, int);
using MouseCallback = void (*)(int, int, int, int);
using MotionCallback = void (*)(int, int);

double settleSeconds() {
    const char* text = std::getenv("SWAP_RATE_SETTLE");
    const double seconds = text != nullptr ? std::atof(text) : 0.0;
    return seconds > 0.0 ? seconds : 1.0;
}

bool dragging() {
    const char* text = std::getenv("SWAP_RATE_DRAG");
    return text != nullptr && std::atoi(text) != 0;
}

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double countedSeconds() {
    const char* text = std::getenv("SWAP_RATE_SECONDS");
    const double seconds = text != nullptr ? std::atof(text) : 0.0;
    return seconds > 0.0 ? seconds : 5.0;
}

double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

long countedFrames() {
    const char* text = std::getenv("SWAP_RATE_FRAMES");
    return text != nullptr ? std::atol(text) : 0;
}

KeyboardCallback keyboardCallback = nullptr;
MouseCallback mouseCallback = nullptr;
MotionCallback motionCallback = nullptr;
int pointerX = 100;
bool keysPressed = false;
double countFrom = 0.0;
double threadCpuFrom = 0.0;
double processCpuFrom = 0.0;
long swapsCounted = 0;

void pressKeys() {
    const char* keys = std::getenv("SWAP_RATE_KEYS");
    if (keys == nullptr || keyboardCallback == nullptr) return;
    for (const char* key = keys; *key != '\0'; ++key)
        keyboardCallback(static_cast<unsigned char>(*key), 0, 0);
}

// The left button goes down at the first model frame; each later frame
// moves the pointer on.
void drag(bool first) {
    static const bool wanted = dragging();
    if (!wanted || mouseCallback == nullptr || motionCallback == nullptr) return;
    if (first) mouseCallback(0, 0, pointerX, 250);
    motionCallback(++pointerX, 250);
}

void countSwap() {
    const double now = monotonicSeconds();
    drag(!keysPressed);
    if (!keysPressed) {
        pressKeys();
        keysPressed = true;
        countFrom = now + settleSeconds();
        return;
    }
    if (now < countFrom) return;
    if (swapsCounted == 0) {
        countFrom = now;
        threadCpuFrom = cpuSeconds(RUSAGE_THREAD);
        processCpuFrom = cpuSeconds(RUSAGE_SELF);
        CALLGRIND_ZERO_STATS;
    }
    ++swapsCounted;
    const double elapsed = now - countFrom;
    static const long frameLimit = countedFrames();
    // The first counted swap opens the period, so it is not one of its frames.
    if (frameLimit > 0 ? swapsCounted <= frameLimit : elapsed < countedSeconds()) return;
    const double frames = double(swapsCounted - 1);
    CALLGRIND_DUMP_STATS;
    std::fprintf(stderr, "swaps per second: %.1f (cpu ms per swap: thread %.3f, process %.3f)\n",
                 frames / elapsed, 1e3 * (cpuSeconds(RUSAGE_THREAD) - threadCpuFrom) / frames,
                 1e3 * (cpuSeconds(RUSAGE_SELF) - processCpuFrom) / frames);
    std::fflush(stderr);
    _exit(0);
}

}  // namespace

extern "C" {

void glutKeyboardFunc(KeyboardCallback callback) {
    static const auto next = nextDefinition<void (*)(KeyboardCallback)>("glutKeyboardFunc");
    keyboardCallback = callback;
    next(callback);
}

void glutMouseFunc(MouseCallback callback) {
    static const auto next = nextDefinition<void (*)(MouseCallback)>("glutMouseFunc");
    mouseCallback = callback;
    next(callback);
}

void glutMotionFunc(MotionCallback callback) {
    static const auto next = nextDefinition<void (*)(MotionCallback)>("glutMotionFunc");
    motionCallback = callback;
    next(callback);
}

void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    static const auto next = nextDefinition<void (*)(Display*, GLXDrawable)>("glXSwapBuffers");
    next(display, drawable);
    if (modelDrawn) countSwap();
}

}  // extern "C"

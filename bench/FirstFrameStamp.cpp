// A preload for timing the viewer from start to the first frame that shows
// the model, with no cost in normal runs (the viewer knows nothing of it):
//
//   LD_PRELOAD=libfirst_frame_stamp.so stlview big.stl
//
// It watches glDrawElements and glXSwapBuffers. The first swap after a frame
// that drew elements is the first model frame (the loading frame and an
// empty scene draw none): the preload then waits for the GL to finish, writes
// "first model frame: S s" (seconds since the preload was loaded, which is
// just after the process started) to standard error and ends the process at
// once, so a timer of whole processes measures start to first model frame.

#include <GL/gl.h>
#include <GL/glx.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "ModelDrawWatch.h"

namespace {

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

const double loadedAt = monotonicSeconds();

}  // namespace

extern "C" {

void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    static const auto next = nextDefinition<void (*)(Display*, GLXDrawable)>("glXSwapBuffers");
    next(display, drawable);
    if (!modelDrawn) return;
    glFinish();
    std::fprintf(stderr, "first model frame: %.4f s\n", monotonicSeconds() - loadedAt);
    std::fflush(stderr);
    _exit(0);
}

}  // extern "C"

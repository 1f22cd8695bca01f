#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

#include "OffscreenContext.h"

namespace {

const char* const surfacelessPlatform = "EGL_MESA_platform_surfaceless";

// Client extensions are a list of names separated by spaces.
bool listsClientExtension(const char* name) {
    const char* list = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    const size_t length = std::strlen(name);
    for (const char* at = list; at != nullptr && (at = std::strstr(at, name)) != nullptr;
         at += length) {
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends) return true;
    }
    return false;
}

EGLDisplay surfacelessDisplay() {
    if (!listsClientExtension(surfacelessPlatform)) return EGL_NO_DISPLAY;
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) return EGL_NO_DISPLAY;
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

bool chooseConfig(EGLDisplay display, EGLConfig& config) {
    const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                 EGL_PBUFFER_BIT,
                                 EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_ALPHA_SIZE,
                                 8,
                                 EGL_DEPTH_SIZE,
                                 24,
                                 EGL_STENCIL_SIZE,
                                 8,
                                 EGL_NONE};
    EGLint found = 0;
    return eglChooseConfig(display, attributes, &config, 1, &found) == EGL_TRUE && found > 0;
}

}  // namespace

bool OffscreenContext::open(int width, int height) {
    close();
    EGLDisplay display = surfacelessDisplay();
    if (display == EGL_NO_DISPLAY) return fail("no EGL surfaceless platform (Mesa's libEGL)");
    if (eglInitialize(display, nullptr, nullptr) != EGL_TRUE)
        return fail("EGL surfaceless platform did not initialise");
    device = display;
    EGLConfig config = nullptr;
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE || !chooseConfig(display, config))
        return fail("EGL offers no desktop GL with 8-bit RGBA, depth and stencil");
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    surface = eglCreatePbufferSurface(display, config, size);
    if (surface == EGL_NO_SURFACE) return fail("EGL refused a pbuffer of that size");
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT) return fail("EGL could not create a GL context");
    if (eglMakeCurrent(display, surface, surface, context) != EGL_TRUE)
        return fail("EGL could not make the GL context current");
    return true;
}

void OffscreenContext::close() {
    if (device == nullptr) return;
    EGLDisplay display = device;
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context != nullptr) eglDestroyContext(display, context);
    if (surface != nullptr) eglDestroySurface(display, surface);
    eglTerminate(display);
    device = surface = context = nullptr;
}

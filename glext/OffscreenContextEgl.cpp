#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "OffscreenContext.h"
#include "PlatformGl.h"

namespace {

const char* const surfacelessPlatform = "EGL_MESA_platform_surfaceless";

// libEGL is loaded when the first context opens, not linked: Debian's EGL
// brings Mesa's X11 and Wayland client libraries with it, and a program that
// only reads and writes files should run where none of them is installed.
// The library stays loaded for the rest of the run, as drivers expect.
struct EglLibrary {
    decltype(&eglQueryString) queryString;
    decltype(&eglGetProcAddress) getProcAddress;
    decltype(&eglInitialize) initialize;
    decltype(&eglTerminate) terminate;
    decltype(&eglBindAPI) bindApi;
    decltype(&eglChooseConfig) chooseConfig;
    decltype(&eglCreatePbufferSurface) createPbufferSurface;
    decltype(&eglDestroySurface) destroySurface;
    decltype(&eglCreateContext) createContext;
    decltype(&eglDestroyContext) destroyContext;
    decltype(&eglMakeCurrent) makeCurrent;
};

template <typename Function>
bool resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Mesa's software renderer starts a thread per core by default, and each
// reserves a stack and a heap of the C library's: on 15 cores about 2 GB of
// address space for any picture, more than batch jobs and thumbnailers often
// allow a process (ulimit -v). Four threads drew a 5M-triangle picture in
// the same time as fifteen. A count the user has set is kept.
void capSoftwareRendererThreads() {
    setenv("LP_NUM_THREADS", "4", 0);
}

// Every entry point, or null when the library or one of them is missing.
const EglLibrary* loadEgl() {
    static EglLibrary egl;
    static const bool loaded = [] {
        capSoftwareRendererThreads();
        void* library = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
        return library != nullptr && resolve(library, "eglQueryString", egl.queryString) &&
               resolve(library, "eglGetProcAddress", egl.getProcAddress) &&
               resolve(library, "eglInitialize", egl.initialize) &&
               resolve(library, "eglTerminate", egl.terminate) &&
               resolve(library, "eglBindAPI", egl.bindApi) &&
               resolve(library, "eglChooseConfig", egl.chooseConfig) &&
               resolve(library, "eglCreatePbufferSurface", egl.createPbufferSurface) &&
               resolve(library, "eglDestroySurface", egl.destroySurface) &&
               resolve(library, "eglCreateContext", egl.createContext) &&
               resolve(library, "eglDestroyContext", egl.destroyContext) &&
               resolve(library, "eglMakeCurrent", egl.makeCurrent);
    }();
    return loaded ? &egl : nullptr;
}

// Client extensions are a list of names separated by spaces.
bool listsClientExtension(const EglLibrary& egl, const char* name) {
    const char* list = egl.queryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    const size_t length = std::strlen(name);
    for (const char* at = list; at != nullptr && (at = std::strstr(at, name)) != nullptr;
         at += length) {
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends) return true;
    }
    return false;
}

EGLDisplay surfacelessDisplay(const EglLibrary& egl) {
    if (!listsClientExtension(egl, surfacelessPlatform)) return EGL_NO_DISPLAY;
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        egl.getProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) return EGL_NO_DISPLAY;
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

bool chooseConfig(const EglLibrary& egl, EGLDisplay display, EGLConfig& config) {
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
    return egl.chooseConfig(display, attributes, &config, 1, &found) == EGL_TRUE && found > 0;
}

// The framebuffer-object calls, fetched from the current context. Mesa
// offers multisampled pbuffer configurations but draws them single-sampled;
// a multisampled framebuffer object is resolved into the pbuffer instead.
struct FramebufferCalls {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC renderbufferStorageMultisample;

    // Called with a context current, so libEGL is loaded.
    bool load() {
        const auto fetch = [](auto& call, const char* name) {
            call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(
                loadEgl()->getProcAddress(name));
            return call != nullptr;
        };
        return fetch(genFramebuffers, "glGenFramebuffers") &&
               fetch(deleteFramebuffers, "glDeleteFramebuffers") &&
               fetch(bindFramebuffer, "glBindFramebuffer") &&
               fetch(checkFramebufferStatus, "glCheckFramebufferStatus") &&
               fetch(framebufferRenderbuffer, "glFramebufferRenderbuffer") &&
               fetch(blitFramebuffer, "glBlitFramebuffer") &&
               fetch(genRenderbuffers, "glGenRenderbuffers") &&
               fetch(deleteRenderbuffers, "glDeleteRenderbuffers") &&
               fetch(bindRenderbuffer, "glBindRenderbuffer") &&
               fetch(renderbufferStorageMultisample, "glRenderbufferStorageMultisample");
    }
};

FramebufferCalls framebufferCalls{};

// The GL version or the extension that brings framebuffer objects.
bool offersFramebufferObjects() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const bool version3 = version != nullptr && version[0] >= '3' && version[0] <= '9';
    return version3 || (extensions != nullptr &&
                        std::strstr(extensions, "GL_ARB_framebuffer_object") != nullptr);
}

}  // namespace

// A framebuffer of `samples` samples per pixel with colour, depth and
// stencil, bound for drawing; false, with nothing left bound, where the
// driver offers none.
bool OffscreenContext::openMultisampleFramebuffer(int width, int height, int samples) {
    if (!offersFramebufferObjects() || !framebufferCalls.load()) return false;
    const FramebufferCalls& gl = framebufferCalls;
    GLuint buffers[2] = {0, 0};
    gl.genRenderbuffers(2, buffers);
    gl.bindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
    gl.renderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    gl.bindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
    gl.renderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
    gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
    GLuint framebuffer = 0;
    gl.genFramebuffers(1, &framebuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                               buffers[1]);
    multisampleFramebuffer = framebuffer;
    multisampleRenderbuffers[0] = buffers[0];
    multisampleRenderbuffers[1] = buffers[1];
    if (gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE || glGetError() != 0) {
        closeMultisampleFramebuffer();
        return false;
    }
    samplesPerPixel = samples;
    pictureWidth = width;
    pictureHeight = height;
    return true;
}

void OffscreenContext::closeMultisampleFramebuffer() {
    if (multisampleFramebuffer == 0) return;
    const FramebufferCalls& gl = framebufferCalls;
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.deleteFramebuffers(1, &multisampleFramebuffer);
    gl.deleteRenderbuffers(2, multisampleRenderbuffers);
    multisampleFramebuffer = 0;
    multisampleRenderbuffers[0] = multisampleRenderbuffers[1] = 0;
    samplesPerPixel = 0;
}

void OffscreenContext::resolve() {
    if (multisampleFramebuffer == 0) return;
    const FramebufferCalls& gl = framebufferCalls;
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, multisampleFramebuffer);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.blitFramebuffer(0, 0, pictureWidth, pictureHeight, 0, 0, pictureWidth, pictureHeight,
                       GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
}

void OffscreenContext::beginDrawing() {
    if (multisampleFramebuffer != 0)
        framebufferCalls.bindFramebuffer(GL_FRAMEBUFFER, multisampleFramebuffer);
}

bool OffscreenContext::open(int width, int height, int samples) {
    close();
    const EglLibrary* egl = loadEgl();
    if (egl == nullptr) return fail("no libEGL.so.1 (Debian: libegl1 and libgl1-mesa-dri)");
    EGLDisplay display = surfacelessDisplay(*egl);
    if (display == EGL_NO_DISPLAY) return fail("no EGL surfaceless platform (Mesa's libEGL)");
    if (egl->initialize(display, nullptr, nullptr) != EGL_TRUE)
        return fail("EGL surfaceless platform did not initialise");
    device = display;
    EGLConfig config = nullptr;
    if (egl->bindApi(EGL_OPENGL_API) != EGL_TRUE || !chooseConfig(*egl, display, config))
        return fail("EGL offers no desktop GL with 8-bit RGBA, depth and stencil");
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    surface = egl->createPbufferSurface(display, config, size);
    if (surface == EGL_NO_SURFACE) return fail("EGL refused a pbuffer of that size");
    context = egl->createContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT) return fail("EGL could not create a GL context");
    if (egl->makeCurrent(display, surface, surface, context) != EGL_TRUE)
        return fail("EGL could not make the GL context current");
    if (samples > 1) openMultisampleFramebuffer(width, height, samples);
    return true;
}

void OffscreenContext::close() {
    if (device == nullptr) return;
    // An open device means the library loaded.
    const EglLibrary& egl = *loadEgl();
    EGLDisplay display = device;
    closeMultisampleFramebuffer();
    egl.makeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context != nullptr) egl.destroyContext(display, context);
    if (surface != nullptr) egl.destroySurface(display, surface);
    egl.terminate(display);
    device = surface = context = nullptr;
}

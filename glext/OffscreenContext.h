#pragma once

#include <string>

// A GL context that draws into memory, with no window and no display: the
// seam between pictures made without a window and the window system. On
// Linux it is EGL on Mesa's surfaceless platform with a pbuffer, so it needs
// neither an X server nor a GPU; on Windows it is a WGL context on a window
// that is never shown.
//
// The context offers fixed-function GL (compatibility profile) and a colour
// buffer of 8-bit RGBA with depth and stencil, width x height pixels, read
// back with glReadPixels. While open it is current on the thread that opened
// it; one is open at a time on that thread. Before the first context of a
// process opens, the software renderer's thread count (LP_NUM_THREADS) is
// set to four where the environment does not name one, so that a picture
// fits the address space a batch job or a thumbnailer allows.
class OffscreenContext {
public:
    OffscreenContext() = default;
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    // Creates the context and makes it current. With `samples` above 1 the
    // picture is drawn multisampled with that many samples where the driver
    // offers it (Mesa's EGL does, through a framebuffer object; sampleCount()
    // says what was had), otherwise single-sampled. Returns false, with the
    // reason in error(), when the platform has no offscreen GL or refuses the
    // size; nothing then stays open.
    bool open(int width, int height, int samples = 0);

    // The samples per pixel the picture is drawn with; 0 when single-sampled.
    int sampleCount() const { return samplesPerPixel; }

    // Binds what a picture is drawn into; call before drawing each picture.
    void beginDrawing();
    // Makes what was drawn readable with glReadPixels (colour only): a
    // multisampled picture is resolved into the context's own buffer. The
    // depth and stencil of a multisampled picture are not readable.
    void resolve();

    // Releases the context; opening again afterwards is allowed. Closing a
    // closed context does nothing.
    void close();

    const std::string& error() const { return errorText; }

private:
    bool fail(const char* reason);
    bool openMultisampleFramebuffer(int width, int height, int samples);
    void closeMultisampleFramebuffer();

    // Platform handles (EGLDisplay, EGLSurface, EGLContext on EGL; HWND, HDC,
    // HGLRC on WGL); null when closed.
    void* device = nullptr;
    void* surface = nullptr;
    void* context = nullptr;
    int samplesPerPixel = 0;
    unsigned multisampleFramebuffer = 0;
    unsigned multisampleRenderbuffers[2] = {0, 0};
    int pictureWidth = 0;
    int pictureHeight = 0;
    std::string errorText;
};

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
// it; one is open at a time on that thread.
class OffscreenContext {
public:
    OffscreenContext() = default;
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    // Creates the context and makes it current. Returns false, with the
    // reason in error(), when the platform has no offscreen GL or refuses
    // the size; nothing then stays open.
    bool open(int width, int height);

    // Releases the context; opening again afterwards is allowed. Closing a
    // closed context does nothing.
    void close();

    const std::string& error() const { return errorText; }

private:
    bool fail(const char* reason);

    // Platform handles (EGLDisplay, EGLSurface, EGLContext on EGL; HWND, HDC,
    // HGLRC on WGL); null when closed.
    void* device = nullptr;
    void* surface = nullptr;
    void* context = nullptr;
    std::string errorText;
};

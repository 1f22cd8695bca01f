#include "OffscreenContext.h"
#include "PlatformGl.h"

// Windows has no windowless desktop GL, so the context belongs to a window
// that is created without WS_VISIBLE and never shown; the picture is drawn
// into its back buffer and read from there.

namespace {

const char* const windowClassName = "stlview-offscreen";

bool registerWindowClass() {
    static const bool registered = [] {
        WNDCLASSA windowClass = {};
        windowClass.style = CS_OWNDC;
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = windowClassName;
        return RegisterClassA(&windowClass) != 0;
    }();
    return registered;
}

// The window's client area is the picture, so the outer size adds the frame.
HWND createHiddenWindow(int width, int height) {
    RECT area = {0, 0, width, height};
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    AdjustWindowRect(&area, style, FALSE);
    return CreateWindowA(windowClassName, "stlview", style, 0, 0, area.right - area.left,
                         area.bottom - area.top, nullptr, nullptr, GetModuleHandleA(nullptr),
                         nullptr);
}

bool setPixelFormat(HDC dc) {
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof(format);
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 24;
    format.cAlphaBits = 8;
    format.cDepthBits = 24;
    format.cStencilBits = 8;
    format.iLayerType = PFD_MAIN_PLANE;
    const int index = ChoosePixelFormat(dc, &format);
    return index != 0 && SetPixelFormat(dc, index, &format) == TRUE;
}

}  // namespace

// A multisampled pixel format needs WGL_ARB_pixel_format from a context made
// first; the window's format is single-sampled and sampleCount() stays 0, so
// there is nothing to bind or resolve.
bool OffscreenContext::open(int width, int height, int /*samples*/) {
    close();
    if (!registerWindowClass()) return fail("could not register the hidden window's class");
    HWND window = createHiddenWindow(width, height);
    if (window == nullptr) return fail("could not create the hidden window");
    device = window;
    HDC dc = GetDC(window);
    surface = dc;
    if (dc == nullptr || !setPixelFormat(dc))
        return fail("WGL offers no RGBA pixel format with depth and stencil");
    HGLRC glContext = wglCreateContext(dc);
    if (glContext == nullptr) return fail("WGL could not create a GL context");
    context = glContext;
    if (wglMakeCurrent(dc, glContext) != TRUE)
        return fail("WGL could not make the GL context current");
    return true;
}

void OffscreenContext::beginDrawing() {}

void OffscreenContext::resolve() {}

void OffscreenContext::close() {
    if (device == nullptr) return;
    HWND window = static_cast<HWND>(device);
    wglMakeCurrent(nullptr, nullptr);
    if (context != nullptr) wglDeleteContext(static_cast<HGLRC>(context));
    if (surface != nullptr) ReleaseDC(window, static_cast<HDC>(surface));
    DestroyWindow(window);
    device = surface = context = nullptr;
}

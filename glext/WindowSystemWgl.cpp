#include "WindowSystemEntryPoints.h"
#include "WindowSystemGl.h"

const char* const swapControlExtensionName = "WGL_EXT_swap_control";

namespace {

const GLubyte* glString(GLenum name) {
    return glGetString(name);
}

// wglGetProcAddress returns PROC; the address is all that is kept.
GlEntryPoint lookUpEntryPoint(const char* name) {
    return reinterpret_cast<GlEntryPoint>(wglGetProcAddress(name));
}

void* currentDevice() {
    return wglGetCurrentDC();
}

const char* extensionString(void* device) {
    if (device == nullptr || wglGetExtensionsStringARBPtr == nullptr) return nullptr;
    return wglGetExtensionsStringARBPtr(static_cast<HDC>(device));
}

// WGL_EXT_swap_control acts on the window of the current context; the BOOL
// it returns is not needed.
bool setSwapInterval(int interval) {
    if (wglSwapIntervalEXTPtr == nullptr || wglGetCurrentDC() == nullptr) return false;
    wglSwapIntervalEXTPtr(interval);
    return true;
}

const WindowSystemGl wgl{glString, lookUpEntryPoint, currentDevice, extensionString,
                         setSwapInterval};

}  // namespace

const WindowSystemGl& nativeWindowSystemGl() {
    return wgl;
}

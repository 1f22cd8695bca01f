#include "WindowSystemEntryPoints.h"
#include "WindowSystemGl.h"

const char* const swapControlExtensionName = "GLX_EXT_swap_control";

namespace {

const GLubyte* glString(GLenum name) {
    return glGetString(name);
}

GlEntryPoint lookUpEntryPoint(const char* name) {
    return glXGetProcAddress(reinterpret_cast<const GLubyte*>(name));
}

void* currentDevice() {
    return glXGetCurrentDisplay();
}

// The extension string is per screen; the context knows which one it was
// made for.
int currentScreen(Display* display) {
    int screen = 0;
    GLXContext context = glXGetCurrentContext();
    if (context == nullptr || glXQueryContext(display, context, GLX_SCREEN, &screen) != Success) {
        return DefaultScreen(display);
    }
    return screen;
}

// The display's string, not glXGetClientString: the client library lists
// extensions such as GLX_EXT_swap_control that the server may not offer, and
// calling them then ends the process.
const char* extensionString(void* device) {
    if (device == nullptr || glXQueryExtensionsStringPtr == nullptr) return nullptr;
    Display* display = static_cast<Display*>(device);
    return glXQueryExtensionsStringPtr(display, currentScreen(display));
}

bool setSwapInterval(int interval) {
    Display* display = glXGetCurrentDisplay();
    GLXDrawable drawable = glXGetCurrentDrawable();
    if (glXSwapIntervalEXTPtr == nullptr || display == nullptr || drawable == 0) return false;
    glXSwapIntervalEXTPtr(display, drawable, interval);
    return true;
}

const WindowSystemGl glx{glString, lookUpEntryPoint, currentDevice, extensionString,
                         setSwapInterval};

}  // namespace

const WindowSystemGl& nativeWindowSystemGl() {
    return glx;
}

#pragma once

#include "PlatformGl.h"

// What the address of a looked-up entry point is returned as; the caller
// converts it to the entry point's own prototype before calling.
using GlEntryPoint = void (*)();

// The driver calls the extension manager and the buffer-object path make,
// gathered in one place: the GL's own string query and the four things the
// window system's GL binding gives (WGL on Windows, GLX elsewhere). All of
// them need the window's GL context current on the calling thread, and all
// are called only on that thread.
//
// A plain table of functions so that a test can install a driver that says
// what a real one won't. Every member is always set.
struct WindowSystemGl {
    // glGetString: a NUL-terminated string, or null when no context is current.
    const GLubyte* (*glString)(GLenum name);

    // The address of the named entry point for the current context, or null
    // when the driver does not provide it. GLX answers non-null for any name,
    // so a non-null address proves nothing there.
    GlEntryPoint (*lookUpEntryPoint)(const char* name);

    // The current device (an HDC on WGL, a Display* on GLX), or null when no
    // context is current.
    void* (*currentDevice)();

    // The window system's extension string for `device`, names separated by
    // spaces, or null. Calls through the extensions-string entry point that
    // the registry looked up (see GlEntryPointTable.h), and answers null while
    // that is null. On GLX it is the display's string for the context's screen, not
    // the client library's, which also names extensions the server lacks.
    const char* (*extensionString)(void* device);

    // Sets the swap interval of the current drawable through the entry point
    // of the swap-control group. Returns false, and does nothing, when that
    // entry point or the current drawable is missing.
    bool (*setSwapInterval)(int interval);
};

// The binding every caller goes through; it starts as the native one and
// stays it unless a test installs another. The reference stays valid for the
// whole run.
WindowSystemGl& windowSystemGl();

// The platform's own binding.
const WindowSystemGl& nativeWindowSystemGl();

// The window system's swap-control extension ("WGL_EXT_swap_control" on WGL,
// "GLX_EXT_swap_control" on GLX); setSwapInterval is meant to be called only
// when the registry lists it.
extern const char* const swapControlExtensionName;

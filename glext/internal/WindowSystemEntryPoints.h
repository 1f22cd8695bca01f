#pragma once

// The window system's extension entry points (WGL or GLX), declared like
// those of GlEntryPoints.h, and the extensions-string entry point that the
// registry fetches for itself. Kept apart because the GLX header brings in
// Xlib and its macros (None, Bool, Status), which the rest of the program
// does not need.

#include "PlatformGl.h"

#if defined(_WIN32)
#include <GL/wglext.h>
#else
#include <GL/glx.h>
#endif

#define GLEXT_GROUP(guard)
#define GLEXT_ENTRY_POINT(type, name) extern type name##Ptr;
#define GLEXT_EXTENSIONS_STRING(type, name) extern type name##Ptr;
#include "WindowSystemEntryPointList.h"
#undef GLEXT_EXTENSIONS_STRING
#undef GLEXT_ENTRY_POINT
#undef GLEXT_GROUP

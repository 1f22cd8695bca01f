#pragma once

// The system's GL headers in the order each platform needs: Windows' GL/gl.h
// uses macros from windows.h. Mesa's GL/gl.h pulls in GL/glext.h itself;
// naming it keeps the Khronos prototypes visible on every platform.
#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include <GL/gl.h>
#include <GL/glext.h>

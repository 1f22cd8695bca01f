#pragma once

#include "PlatformGl.h"

// The OpenGL extension entry points, one variable per entry point, named after
// it with the suffix Ptr and typed with its Khronos prototype. All are null
// until GlExtensionRegistry is first built; its loader then fills the groups
// whose guard the driver lists, and nothing writes them again. A listed guard
// promises only that the lookups were made: a variable may still be null.
// Addresses belong to the context that was current while the registry was
// built.
//
// The window system's own entry points are in WindowSystemEntryPoints.h.

#define GLEXT_GROUP(guard)
#define GLEXT_ENTRY_POINT(type, name) extern type name##Ptr;
#include "GlEntryPointList.h"
#undef GLEXT_ENTRY_POINT
#undef GLEXT_GROUP

/*
 * Each function defines the three list macros, includes the entry-point lists in the middle of its
 * own body and undefines the macros again. The same rows thus expand to initializers, to a return
 * statement or to assignments. A row added to a list is picked up here without an edit.
 */
#include "EntryPointVariables.h"

#include "GlEntryPoints.h"
#include "WindowSystemEntryPoints.h"

std::vector<EntryPointValue> allEntryPointValues() {
    return {
#define GLEXT_GROUP(guard)
#define GLEXT_ENTRY_POINT(type, name) {#name, reinterpret_cast<GlEntryPoint>(name##Ptr)},
#define GLEXT_EXTENSIONS_STRING(type, name)
#include "GlEntryPointList.h"
#include "WindowSystemEntryPointList.h"
#undef GLEXT_EXTENSIONS_STRING
#undef GLEXT_ENTRY_POINT
#undef GLEXT_GROUP
    };
}

GlEntryPoint extensionsStringEntryPointValue() {
#define GLEXT_GROUP(guard)
#define GLEXT_ENTRY_POINT(type, name)
// Only this macro yields code here, so the extensions-string row becomes the function's return
// statement.
#define GLEXT_EXTENSIONS_STRING(type, name) return reinterpret_cast<GlEntryPoint>(name##Ptr);
#include "WindowSystemEntryPointList.h"
#undef GLEXT_EXTENSIONS_STRING
#undef GLEXT_ENTRY_POINT
#undef GLEXT_GROUP
}

void clearAllEntryPoints() {
#define GLEXT_GROUP(guard)
#define GLEXT_ENTRY_POINT(type, name) name##Ptr = nullptr;
#define GLEXT_EXTENSIONS_STRING(type, name) name##Ptr = nullptr;
#include "GlEntryPointList.h"
#include "WindowSystemEntryPointList.h"
#undef GLEXT_EXTENSIONS_STRING
#undef GLEXT_ENTRY_POINT
#undef GLEXT_GROUP
}

// The entry-point variables and the loader's rows, all generated from the two
// lists so that no entry point is named twice by hand.

#include "GlEntryPoints.h"

#include "GlEntryPointTable.h"
#include "WindowSystemEntryPoints.h"

// The lists are included several times, each time with other macro definitions; this pass defines
// the variables, and group markers expand to nothing.
#define GLEXT_GROUP(guard)
#define GLEXT_ENTRY_POINT(type, name) type name##Ptr = nullptr;
#define GLEXT_EXTENSIONS_STRING(type, name) type name##Ptr = nullptr;
#include "GlEntryPointList.h"
#include "WindowSystemEntryPointList.h"
#undef GLEXT_EXTENSIONS_STRING
#undef GLEXT_ENTRY_POINT
#undef GLEXT_GROUP

// The lambda captures nothing, so it converts to a plain function pointer that a constant row can
// hold.
#define GLEXT_STORE(type, name) \
    [](GlEntryPoint address) { name##Ptr = reinterpret_cast<type>(address); }

namespace {

// A group row has a guard but no name; the entry rows after it have a name and a null guard.
#define GLEXT_GROUP(guard) {guard, nullptr, nullptr},
#define GLEXT_ENTRY_POINT(type, name) {nullptr, #name, GLEXT_STORE(type, name)},
// Left out of the array, since this entry gets its own row below.
#define GLEXT_EXTENSIONS_STRING(type, name)
const GlEntryPointRow rows[] = {
#include "GlEntryPointList.h"
#include "WindowSystemEntryPointList.h"
};
#undef GLEXT_EXTENSIONS_STRING
#undef GLEXT_ENTRY_POINT
#undef GLEXT_GROUP

#define GLEXT_GROUP(guard)
#define GLEXT_ENTRY_POINT(type, name)
// No trailing comma: the single expansion is the whole initialiser, so the list must yield exactly
// one.
#define GLEXT_EXTENSIONS_STRING(type, name) \
    { nullptr, #name, GLEXT_STORE(type, name) }
const GlEntryPointRow extensionsStringRow =
#include "WindowSystemEntryPointList.h"
    ;
#undef GLEXT_EXTENSIONS_STRING
#undef GLEXT_ENTRY_POINT
#undef GLEXT_GROUP

const GlEntryPointTable table{rows, sizeof rows / sizeof rows[0]};

}  // namespace

const GlEntryPointTable& glEntryPointTable() {
    return table;
}

const GlEntryPointRow& extensionsStringEntryPoint() {
    return extensionsStringRow;
}

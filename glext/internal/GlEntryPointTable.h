#pragma once

#include <cstddef>

#include "WindowSystemGl.h"

// The loader's view of the entry-point lists: one row per group guard and per
// entry point, generated from GlEntryPointList.h and
// WindowSystemEntryPointList.h so the lists are written only once.
struct GlEntryPointRow {
    // A group row has its guard and no name; the entry-point rows that follow
    // it, up to the next group row, belong to that group.
    const char* guard;
    // An entry-point row: the name to look up, and the function that stores a
    // looked-up address, converted to the entry point's prototype, in its
    // variable.
    const char* name;
    void (*store)(GlEntryPoint address);
};

// All rows, groups in table order. Static data, valid for the whole run.
struct GlEntryPointTable {
    const GlEntryPointRow* first;
    std::size_t count;

    const GlEntryPointRow* begin() const { return first; }
    const GlEntryPointRow* end() const { return first + count; }
};

const GlEntryPointTable& glEntryPointTable();

// The window system's extensions-string entry point: the registry looks it up
// and stores it itself; it belongs to no group.
const GlEntryPointRow& extensionsStringEntryPoint();

#pragma once

#include <string>
#include <vector>

#include "WindowSystemGl.h"

// Reads and clears the entry-point variables through the same lists that
// define them, so the tests see every variable without naming them.
struct EntryPointValue {
    std::string name;  // the entry point's name, without the Ptr suffix
    GlEntryPoint address;
};

// Every group entry point, GL lists first, then the window system's.
std::vector<EntryPointValue> allEntryPointValues();

// The value of the window system's extensions-string entry point variable.
GlEntryPoint extensionsStringEntryPointValue();

// Sets every variable, the extensions-string one included, back to null.
void clearAllEntryPoints();

#pragma once

#include <set>
#include <string>
#include <vector>

#include "WindowSystemGl.h"

// Installs a driver that answers what the test sets and records every call,
// and on destruction puts the native binding back and clears every
// entry-point variable, so each test starts from a process just started.
//
// Looked-up addresses are fake (never called): each name gets its own,
// the same every time it is asked for.
class FakeWindowSystemGl {
public:
    FakeWindowSystemGl();
    ~FakeWindowSystemGl();
    FakeWindowSystemGl(const FakeWindowSystemGl&) = delete;
    FakeWindowSystemGl& operator=(const FakeWindowSystemGl&) = delete;

    // What the driver answers. A null GL string means no context is current.
    const char* glExtensions = nullptr;
    const char* windowSystemExtensions = nullptr;
    bool deviceCurrent = true;
    std::set<std::string> unresolvedNames;  // lookups that answer null
    bool swapIntervalSet = true;            // what setSwapInterval answers

    // Every call in order: "glGetString", "currentDevice", "lookUp NAME",
    // "extensionString", "setSwapInterval N".
    std::vector<std::string> calls;

    // The names looked up, in order, without the extensions-string lookup.
    std::vector<std::string> groupLookups() const;

    static GlEntryPoint addressFor(const std::string& name);
};

#pragma once

#include <string>
#include <vector>

#include "GlEntryPoints.h"

// The OpenGL and window-system extensions that the driver of the current
// context offers, and the loader of the entry-point variables.
//
// The program uses the one registry that instance() builds. Building one needs
// the window's GL context current on the calling thread: without it the list
// stays empty, hasExtension answers false for every name and no entry point is
// fetched. The registry reaches the driver only through windowSystemGl(), and
// it prints nothing.
class GlExtensionRegistry {
public:
    // The process-wide registry, built on the first call.
    static GlExtensionRegistry& instance();

    // Collects the names, then loads the entry points. Public so that a test
    // can build a registry of its own against a fake driver.
    GlExtensionRegistry();
    GlExtensionRegistry(const GlExtensionRegistry&) = delete;
    GlExtensionRegistry& operator=(const GlExtensionRegistry&) = delete;

    // True when `name` equals a listed name with letter case ignored; the
    // whole name must match. False for the empty name and on an empty list.
    bool hasExtension(const std::string& name) const;

    // The sorted names. Collects them first only while the list is empty (no
    // context was current at construction); that late collection fetches no
    // entry points. A non-empty list is returned without asking the driver.
    // The reference stays valid as long as the registry.
    const std::vector<std::string>& listExtensions();

    // `text` with every byte passed through tolower of the default locale.
    static std::string lowercaseCopy(const std::string& text);

    // Appends the names of the GL extension string, then those of the window
    // system's string, and sorts the whole list in byte order, keeping
    // duplicates. Does nothing when the GL string is null.
    void collectExtensionNames();

    // For each listed name, in list order, fetches the group whose guard it
    // equals exactly (letter case significant); a guard listed twice is
    // fetched twice. Every lookup result is stored, null or not.
    void loadEntryPoints();

private:
    // Each element is one name byte for byte as the driver wrote it: never
    // empty, never containing a space.
    std::vector<std::string> extensionNames;
};

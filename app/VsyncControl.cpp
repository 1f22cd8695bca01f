/*
 * The no-argument form supplies the shared registry and std::cout; the other checks the extension
 * before setting interval 0 and prints only once both steps succeed.
 */
#include "VsyncControl.h"

#include <iostream>

#include "GlExtensionRegistry.h"
#include "WindowSystemGl.h"

void disableVsync() {
    disableVsync(GlExtensionRegistry::instance(), std::cout);
}

bool disableVsync(const GlExtensionRegistry& registry, std::ostream& out) {
    if (!registry.hasExtension(swapControlExtensionName)) return false;
    if (!windowSystemGl().setSwapInterval(0)) return false;
    out << "Video card supports " << swapControlExtensionName << ".\nDisable V-Sync." << std::endl;
    return true;
}

#pragma once

#include <ostream>

class GlExtensionRegistry;

// Start-up: switches v-sync off where the window system offers swap-interval
// control (WGL_EXT_swap_control on Windows, GLX_EXT_swap_control on X11), so
// the frame rate measures raw drawing speed, and then prints
// "Video card supports <that extension>.\nDisable V-Sync." (flushed).
// Prints nothing, and leaves the interval as the driver has it, when the
// extension is not listed or its entry point was not resolved.
void disableVsync();

// The same against a given registry and stream; returns whether the interval
// was set.
bool disableVsync(const GlExtensionRegistry& registry, std::ostream& out);

#pragma once

#include <string>

// The few X11 questions and requests the end-to-end test needs, kept apart
// because Xlib's macros (None, Bool, Status) do not mix with other headers.
namespace x11Display {

// Whether the GLX extension string of the default display's default screen
// names `extension`; false without a display.
bool offersGlxExtension(const std::string& extension);

// Asks the window to close the way a window manager does when the user
// clicks its close button (a WM_DELETE_WINDOW client message). Returns
// whether the request was sent.
bool askWindowToClose(unsigned long windowId);

}  // namespace x11Display

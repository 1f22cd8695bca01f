/*
 * Opens its own connection to the default display for each call and closes it before returning, so
 * calls share no state and callers have nothing to release.
 */
#include "X11Display.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace x11Display {

bool offersGlxExtension(const std::string& extension) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    const char* names = glXQueryExtensionsString(display, DefaultScreen(display));
    // Spaces around both strings let only whole names match, the first and last included. The
    // names are copied before the display closes.
    const std::string padded = " " + std::string(names != nullptr ? names : "") + " ";
    XCloseDisplay(display);
    return padded.find(" " + extension + " ") != std::string::npos;
}

bool askWindowToClose(unsigned long windowId) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = windowId;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, windowId, False, NoEventMask, &event) != 0;
    // Closing also flushes the queued event to the server.
    XCloseDisplay(display);
    return sent;
}

}  // namespace x11Display

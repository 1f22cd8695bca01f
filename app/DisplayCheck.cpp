/*
 * Tests for an X display by opening a connection that lasts as long as the probe; on Windows the
 * probe reports success without looking.
 */
#include "DisplayCheck.h"

#ifdef _WIN32

DisplayProbe::DisplayProbe(int /*argc*/, char** /*argv*/) : reachable(true) {}

DisplayProbe::~DisplayProbe() = default;

#else

#include <X11/Xlib.h>

#include <cstring>

namespace {

// The toolkit takes "-display NAME" from the command line before DISPLAY.
const char* displayOption(int argc, char** argv) {
    // The bound leaves room for the name, so a trailing "-display" without one is ignored.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-display") == 0) return argv[i + 1];
    // Given null, XOpenDisplay falls back to DISPLAY.
    return nullptr;
}

}  // namespace

DisplayProbe::DisplayProbe(int argc, char** argv)
    : connection(XOpenDisplay(displayOption(argc, argv))), reachable(connection != nullptr) {}

DisplayProbe::~DisplayProbe() {
    if (connection != nullptr) XCloseDisplay(static_cast<Display*>(connection));
}

#endif

void printNoDisplayHint(std::ostream& out) {
    out << "stlview: no X display found; 'stltool render FILE.stl -o FILE.png' makes a picture "
           "without one"
        << std::endl;
}

#pragma once

#include <ostream>

// Whether the toolkit will find a display to open its window on. On X11 that
// is the display of a "-display NAME" option, else of DISPLAY; the probe
// connects to it and holds the connection until it is destroyed, because an
// X server resets when its last client leaves and refuses connections for a
// moment: the toolkit's own connection must come while the probe's is open.
// Windows always has its desktop.
class DisplayProbe {
public:
    DisplayProbe(int argc, char** argv);
    ~DisplayProbe();
    DisplayProbe(const DisplayProbe&) = delete;
    DisplayProbe& operator=(const DisplayProbe&) = delete;

    bool found() const { return reachable; }

private:
    void* connection = nullptr;  // the X11 Display, kept opaque here
    bool reachable = false;
};

// One line for a user without a display: none was found, and stltool render
// makes pictures without one.
void printNoDisplayHint(std::ostream& out);

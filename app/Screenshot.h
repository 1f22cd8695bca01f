#pragma once

#include <ostream>
#include <string>

// Pictures of the viewer's window for the P key.

// The name of the n-th screenshot: "stlview-0001.png" for 1, four digits at
// least.
std::string screenshotName(int number);

// Draws the current frame (overlay included) into the back buffer, reads it
// and writes it as an RGB PNG to the first stlview-NNNN.png of the working
// directory that does not exist yet; an existing file is never overwritten.
// Prints the file's name on `out` (a line, flushed), or on failure
// "stlview: NAME: REASON" on `errors`. Needs the window's context current.
void saveScreenshot(std::ostream& out, std::ostream& errors);

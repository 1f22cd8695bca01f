#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PlatformGl.h"

// The viewer's own window, opened once per test process through the real
// start-up functions (the toolkit can be initialised only once), with the
// context current. Needs a display; CI provides a virtual one.
namespace glTestWindow {

// Opens the window on the first call and waits until the toolkit has mapped
// and sized it. Later calls do nothing.
void open();

// Puts appState back to its start-up defaults with `stlPath` loaded (or an
// empty model for an empty path) and the camera placed on it, reapplies the
// fixed GL state and the fill style, sets the projection for the window size,
// freezes the spin clock and clears any GL error.
void resetViewer(const std::string& stlPath);

// The cube from (-1, -1, -1) to (1, 1, 1) as a binary STL, written once per
// process.
const std::string& unitCubeFile();

// resetViewer on the unit cube, turned so that three faces show with
// different shading.
void resetViewerOnTurnedCube();

// One integer of GL state, glGetIntegerv.
GLint integerState(GLenum name);

struct Pixel {
    uint8_t r, g, b;
};

// The back buffer, bottom row first, appState.windowWidth pixels a row.
class Image {
public:
    static Image readBackBuffer();

    const Pixel& at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    // Pixels of rows [0, rowEnd) whose channels differ by more than
    // `tolerance`; rowEnd < 0 means every row.
    int countDifferences(const Image& other, int tolerance, int rowEnd = -1) const;

    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;
};

bool isWhite(const Pixel& p);
bool isYellow(const Pixel& p);
bool isRed(const Pixel& p);
bool isGreen(const Pixel& p);
bool isBlue(const Pixel& p);
// The lit default material: grey, brighter than black, darker than text.
bool isLitGrey(const Pixel& p);

// Pixels in [x0, x1) x [y0, y1) for which `test` holds.
int countPixels(const Image& image, int x0, int y0, int x1, int y1, bool (*test)(const Pixel&));

// Smallest and largest x of the pixels in rows [y0, y1) for which `test`
// holds; -1 for both when there is none.
void columnRange(const Image& image, int y0, int y1, bool (*test)(const Pixel&), int& minX,
                 int& maxX);

}  // namespace glTestWindow

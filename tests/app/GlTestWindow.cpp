/*
 * Gives the GL tests one real window per process and the means to judge what was drawn in it.
 * resetViewer opens the window on first use and puts the shared appState and GL state back to a
 * known start; a test then renders, copies the back buffer into an Image and counts pixels by
 * colour or difference. Tests share that window and state, so each has to begin with a reset.
 */
#include "GlTestWindow.h"

#include <GL/freeglut.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "AppState.h"
#include "CubeFixture.h"
#include "DefectView.h"
#include "KeyBindings.h"
#include "SceneRenderer.h"
#include "SimplifiedLevel.h"
#include "Startup.h"
#include "StlEncoder.h"
#include "StlFixtures.h"

using stlmesh::StlModel;

namespace glTestWindow {

void open() {
    static bool isOpen = false;
    if (isOpen) return;
    isOpen = true;
    static char name[] = "stlview_gl_test";
    static char* argv[] = {name, nullptr};
    resetAppState(1, argv);
    setUpWindow(1, argv);
    setUpGlState();
    // The toolkit delivers the first reshape once the window is mapped.
    appState.windowWidth = 0;
    // A width of 0 marks that no reshape has arrived yet. The wait is 400 turns of 5 ms, about two
    // seconds, and without a size no picture could be read, so the run aborts.
    for (int i = 0; i < 400 && appState.windowWidth == 0; ++i) {
        glutMainLoopEvent();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (appState.windowWidth == 0) std::abort();
}

// Loads `stlPath`, or leaves the model empty for an empty path. The steps that prepare colours and
// place the camera follow the read, so they work on the new model.
void resetViewer(const std::string& stlPath) {
    open();
    forgetSimplifiedLevel();
    resetAppState(0, nullptr);
    appState.model = StlModel();
    if (!stlPath.empty()) appState.model.read(stlPath.c_str());
    prepareFacetColors();
    forgetModelDefects();
    placeCamera();
    setUpGlState();
    applyPolygonStyle(PolygonStyle::fill);
    setPerspectiveProjection();
    appTimer.stop();
    // Taken after the timer is stopped, so the time spent loading is not counted as part of the
    // first frame.
    appState.lastFrameMillis = float(appTimer.elapsedMilliseconds());
    appState.spinAngle = 0.0f;
    // glGetError hands back one recorded error per call, so it is repeated until none is left;
    // otherwise an earlier test's error would show up in the next one.
    while (glGetError() != GL_NO_ERROR) {
    }
}

// The file is written on the first call only; later calls return the same path.
const std::string& unitCubeFile() {
    static const std::string path =
        fixtures::writeFile("cube.stl", StlEncoder::binary(fixtures::cubeFacets(1.0f)));
    return path;
}

void resetViewerOnTurnedCube() {
    resetViewer(unitCubeFile());
    appState.turnAngle = 30.0f;
    appState.tiltAngle = 25.0f;
}

// The 0 also stands when GL rejects `name`, because a failed query leaves the value untouched.
GLint integerState(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Call it after rendering and before any buffer swap, which leaves the back buffer undefined. Row
// 0 is the bottom of the window.
Image Image::readBackBuffer() {
    Image image;
    image.width = appState.windowWidth;
    image.height = appState.windowHeight;
    image.pixels.resize(size_t(image.width) * size_t(image.height));
    glFinish();
    // Pixels are three bytes with no padding between rows. The default alignment of 4 would pad a
    // 501-pixel row from 1503 to 1504 bytes and shift every row after it.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, image.width, image.height, GL_RGB, GL_UNSIGNED_BYTE, image.pixels.data());
    return image;
}

// Compares the bottom `rowEnd` rows, or everything when it is negative. Both images must have the
// same size, since one index serves both. A pixel counts once, however many channels differ by
// more than `tolerance`.
int Image::countDifferences(const Image& other, int tolerance, int rowEnd) const {
    int count = 0;
    const size_t end = rowEnd < 0 ? pixels.size() : size_t(rowEnd) * size_t(width);
    for (size_t i = 0; i < end; ++i) {
        const Pixel& a = pixels[i];
        const Pixel& b = other.pixels[i];
        if (std::abs(a.r - b.r) > tolerance || std::abs(a.g - b.g) > tolerance ||
            std::abs(a.b - b.b) > tolerance)
            ++count;
    }
    return count;
}

bool isWhite(const Pixel& p) {
    return p.r > 200 && p.g > 200 && p.b > 200;
}
bool isYellow(const Pixel& p) {
    return p.r > 200 && p.g > 200 && p.b < 60;
}
bool isRed(const Pixel& p) {
    return p.r > 200 && p.g < 60 && p.b < 60;
}
bool isGreen(const Pixel& p) {
    return p.r < 60 && p.g > 200 && p.b < 60;
}
bool isBlue(const Pixel& p) {
    return p.r < 60 && p.g < 60 && p.b > 200;
}
// The limits shut out the black background and white text; the channels may differ by up to 3 to
// allow for rounding.
bool isLitGrey(const Pixel& p) {
    return p.r > 20 && p.r < 200 && std::abs(p.r - p.g) < 4 && std::abs(p.g - p.b) < 4;
}

// x1 and y1 are exclusive, and the rectangle is not clipped, so it must lie inside the image.
int countPixels(const Image& image, int x0, int y0, int x1, int y1, bool (*test)(const Pixel&)) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (test(image.at(x, y))) ++count;
    return count;
}

// Gives the first and last matching columns, both inclusive, or -1 for both when nothing matches.
// minX needs its own test for -1, which no column is less than.
void columnRange(const Image& image, int y0, int y1, bool (*test)(const Pixel&), int& minX,
                 int& maxX) {
    minX = -1;
    maxX = -1;
    for (int y = y0; y < y1; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (!test(image.at(x, y))) continue;
            if (minX < 0 || x < minX) minX = x;
            if (x > maxX) maxX = x;
        }
    }
}

}  // namespace glTestWindow

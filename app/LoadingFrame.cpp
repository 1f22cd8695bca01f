#include "LoadingFrame.h"

#include <GL/freeglut.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include <stlmesh/Stopwatch.h>

#include "AppState.h"
#include "FileWatch.h"
#include "SceneRenderer.h"
#include "TextOverlay.h"

using stlmesh::Stopwatch;

namespace {

// Long enough for a window manager to map the window, short enough that a
// window that never shows (started iconified) delays the read unnoticed.
const double longestWaitSeconds = 0.25;

std::string fileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string readableSize(uint64_t bytes) {
    if (bytes < 1000) return std::to_string(bytes) + " bytes";
    const char* const units[] = {"kB", "MB", "GB", "TB"};
    double value = double(bytes) / 1000.0;
    size_t unit = 0;
    // 999.95 would print as 1000.0 of the smaller unit.
    while (value >= 999.95 && unit + 1 < sizeof units / sizeof units[0]) {
        value /= 1000.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

std::string shownMessage;
bool loadingFrameShown = false;

void onLoadingDisplay() {
    drawLoadingFrame(shownMessage);
    glutSwapBuffers();
    loadingFrameShown = true;
}

}  // namespace

std::string loadingMessage(const std::string& path, bool present, uint64_t sizeBytes) {
    const std::string size = present ? " (" + readableSize(sizeBytes) + ")" : "";
    return "Loading " + fileNameOf(path) + size + "...";
}

void drawLoadingFrame(const std::string& message) {
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    setOrthoProjection();
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Centred: half of what right alignment leaves to the left of the text.
    const int x = rightAlignedTextX(appState.windowWidth, int(message.size())) / 2;
    drawScreenText(message.c_str(), x, appState.windowHeight / 2, white, textFont);
}

void showLoadingFrame(const char* path) {
    const FileStamp stamp = fileStampOf(path);
    shownMessage = loadingMessage(path, stamp.present, stamp.size);
    loadingFrameShown = false;
    glutDisplayFunc(onLoadingDisplay);
    // The toolkit draws a window only once it is on screen.
    Stopwatch waited;
    while (!loadingFrameShown && waited.elapsedSeconds() < longestWaitSeconds) {
        glutMainLoopEvent();
        if (!loadingFrameShown) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    glutDisplayFunc(onDisplay);
}

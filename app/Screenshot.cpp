#include "Screenshot.h"

#include <cstdio>
#include <filesystem>

#include "AppState.h"
#include "PngFile.h"
#include "SceneRenderer.h"

namespace {

// Far beyond any session's screenshots; stops the search in a folder where
// no name is free.
const int lastScreenshotNumber = 999999;

}  // namespace

std::string screenshotName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "stlview-%04d.png", number);
    return name;
}

void saveScreenshot(std::ostream& out, std::ostream& errors) {
    renderFrame();
    glReadBuffer(GL_BACK);
    const RgbaImage frame = readFramebuffer(appState.windowWidth, appState.windowHeight);
    std::string name;
    std::string error = "no free screenshot name";
    for (int number = 1; number <= lastScreenshotNumber; ++number) {
        name = screenshotName(number);
        if (std::filesystem::exists(name)) continue;
        if (writePngFile(name, frame, false, ExistingFile::keep, error)) {
            out << name << std::endl;
            return;
        }
        // Another program may have taken the name since it was checked.
        if (!std::filesystem::exists(name)) break;
    }
    errors << "stlview: " << name << ": " << error << std::endl;
}

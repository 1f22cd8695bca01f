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
        std::error_code ignored;
        if (std::filesystem::symlink_status(name, ignored).type() !=
            std::filesystem::file_type::not_found) {
            continue;
        }
        // The picture takes its name in one step that fails when the name is
        // taken, so a file another program made since the look is kept.
        if (writePngFile(name, frame, false, ExistingFile::keep, error)) {
            out << name << std::endl;
            return;
        }
        if (std::filesystem::symlink_status(name, ignored).type() ==
            std::filesystem::file_type::not_found) {
            break;
        }
    }
    errors << "stlview: " << name << ": " << error << std::endl;
}

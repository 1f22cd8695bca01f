// The preview of a large file: its sample on screen while the whole file is
// read on a thread, then the whole model with the start-up report. The whole
// read waits for the test, so every frame is drawn in a known state.
#include <gtest/gtest.h>

#include <future>
#include <regex>
#include <string>
#include <vector>

#include <stlmesh/StlModel.h>
#include <stlmesh/Stopwatch.h>

#include "AppState.h"
#include "GlTestWindow.h"
#include "KeyBindings.h"
#include "MeshGenerator.h"
#include "ModelPreview.h"
#include "MouseControl.h"
#include "SceneRenderer.h"
#include "Startup.h"
#include "StlEncoder.h"
#include "StlFixtures.h"

using stlmesh::StlModel;
using stlmesh::Stopwatch;

namespace {

using namespace glTestWindow;

Image frameImage() {
    renderFrame();
    return Image::readBackBuffer();
}

// The load time differs from run to run.
std::string withoutLoadTime(const std::string& report) {
    static const std::regex loadTime("Loading Elapsed Time: [0-9.e+-]+ sec\\.");
    return std::regex_replace(report, loadTime, "Loading Elapsed Time: T sec.");
}

// What start-up prints for appState.model read whole.
std::string wholeReadReport() {
    testing::internal::CaptureStdout();
    appState.model.printSummary();
    finishStartUp(0.5, nullptr);
    return withoutLoadTime(testing::internal::GetCapturedStdout());
}

// Rows of the line under the two status lines.
int noticeRowPixels(const Image& image) {
    return countPixels(image, 0, image.height - 41, image.width, image.height - 28, isWhite);
}

TEST(Preview, ShowsTheSampleUntilTheWholeModelIsReadThenReportsAsAWholeRead) {
    const std::string path =
        fixtures::writeFile("torus.stl", StlEncoder::binary(MeshGenerator::torusOfAbout(20000)));
    resetViewer("");
    double spread = 1.0;
    ASSERT_TRUE(appState.model.readSample(path.c_str(), 2000, spread));
    ASSERT_GT(spread, 1.0);
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    startPreview(
        spread,
        [released, path](StlModel& model) {
            released.wait();
            return model.read(path.c_str());
        },
        Stopwatch());
    startWholeRead();
    ASSERT_TRUE(previewShown());
    EXPECT_GT(previewSplatSize(), 1);

    const Image preview = frameImage();
    EXPECT_GT(countPixels(preview, 0, 0, preview.width, preview.height, isLitGrey), 1000);
    EXPECT_GT(noticeRowPixels(preview), 100);
    GLint polygonMode[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    EXPECT_EQ(polygonMode[0], GL_FILL);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The window answers meanwhile; a reload waits for the whole model.
    pressMouseButton(appState, 0, 0, 100, 100);
    dragMouse(appState, 130, 100);
    pressMouseButton(appState, 0, 1, 130, 100);
    handleKey(appState, 'a');
    handleKey(appState, 'r');
    EXPECT_FALSE(showWholeModelWhenRead());
    EXPECT_TRUE(previewShown());
    EXPECT_EQ(appState.model.triangleCount(), 2000u);

    release.set_value();
    waitForWholeModel();
    testing::internal::CaptureStdout();
    EXPECT_TRUE(showWholeModelWhenRead());
    const std::string handover = withoutLoadTime(testing::internal::GetCapturedStdout());
    EXPECT_FALSE(previewShown());
    StlModel whole;
    ASSERT_TRUE(whole.read(path.c_str()));
    EXPECT_EQ(appState.model.triangleCount(), whole.triangleCount());
    EXPECT_EQ(appState.turnAngle, 30.0f);
    EXPECT_FALSE(appState.axesVisible);

    const Image shown = frameImage();
    EXPECT_EQ(noticeRowPixels(shown), 0);
    EXPECT_EQ(wholeReadReport(), handover);
    // The very frame of the file read whole with the same view; the top rows
    // hold the frame rate, which follows the real time.
    resetViewer(path);
    appState.turnAngle = 30.0f;
    appState.axesVisible = false;
    EXPECT_EQ(frameImage().countDifferences(shown, 0, shown.height - 45), 0);
}

TEST(Preview, AFileThatFitsTheSampleAndAnotherFormatAreReadWhole) {
    const std::vector<Facet> torus = MeshGenerator::torusOfAbout(2000);
    struct Case {
        const char* name;
        std::string bytes;
        size_t triangles;
    };
    const Case cases[] = {
        {"small.stl", StlEncoder::binary(torus), torus.size()},
        {"triangle.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = fixtures::writeFile(c.name, c.bytes);
        StlModel model;
        double spread = 0.0;
        ASSERT_TRUE(readWholeOrSample(model, path.c_str(), spread));
        EXPECT_EQ(spread, 1.0);
        EXPECT_EQ(model.triangleCount(), c.triangles);
    }
}

}  // namespace

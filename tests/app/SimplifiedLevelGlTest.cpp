// The simplified level of a large model in the viewer's window: drawn while
// the mouse moves the model, on each of the four paths, and full detail
// again, pixel for pixel, once it stops. The time of the last drag is set by
// the test and the animation clock is frozen, so each frame's choice is
// known.
#include <gtest/gtest.h>

#include <string>

#include "AppState.h"
#include "BufferObjects.h"
#include "GlTestWindow.h"
#include "KeyBindings.h"
#include "MeshGenerator.h"
#include "SceneRenderer.h"
#include "SimplifiedLevel.h"
#include "StlEncoder.h"
#include "StlFixtures.h"

namespace {

using namespace glTestWindow;

Image frameImage() {
    renderFrame();
    return Image::readBackBuffer();
}

// Rows below the top lines of the overlay, where the frame rate follows the
// real time and the notices come and go.
int rowsBelowOverlay(const Image& image) {
    return image.height - 45;
}

// The line under the two status lines.
int noticeRowPixels(const Image& image) {
    return countPixels(image, 0, image.height - 41, image.width, image.height - 28, isWhite);
}

const std::string& largeTorusFile() {
    static const std::string path = fixtures::writeFile(
        "torus.stl", StlEncoder::binary(MeshGenerator::torusOfAbout(simplifiedLevelFrom + 4000)));
    return path;
}

void holdDrag(double secondsSinceDrag) {
    appState.leftButtonDown = true;
    appState.lastDragSeconds = appTimer.elapsedSeconds() - secondsSinceDrag;
}

TEST(SimplifiedLevel, DrawnWhileTheMouseMovesOnEveryPathAndFullDetailOnceItStops) {
    resetViewer(largeTorusFile());
    appState.turnAngle = 30.0f;
    appState.tiltAngle = 20.0f;
    testing::internal::CaptureStdout();
    setUpBufferObjects();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(appState.vboAvailable);
    const Image full = frameImage();
    waitForSimplifiedLevel();
    EXPECT_GT(simplifiedLevelTriangleCount(), 0u);
    EXPECT_LE(simplifiedLevelTriangleCount(), 2 * simplifiedLevelTriangles);
    const int rows = rowsBelowOverlay(full);
    EXPECT_EQ(frameImage().countDifferences(full, 0, rows), 0);

    holdDrag(0.0);
    const Image coarse = frameImage();
    EXPECT_GT(noticeRowPixels(coarse), 100);
    EXPECT_GT(coarse.countDifferences(full, 0, rows), 0);
    // Close to the full picture: the same surface, a little inside where it
    // curves.
    EXPECT_LT(coarse.countDifferences(full, 48, rows), 500);
    EXPECT_GT(countPixels(coarse, 0, 0, coarse.width, rows, isLitGrey), 20000);
    for (const char* keys : {" ", "i", " "}) {
        SCOPED_TRACE(std::string("after keys '") + keys + "'");
        for (const char* key = keys; *key != '\0'; ++key) handleKey(appState, *key);
        EXPECT_EQ(frameImage().countDifferences(coarse, 0, rows), 0);
    }
    handleKey(appState, 'i');
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    struct Still {
        const char* name;
        void (*make)();
    };
    const Still stills[] = {
        {"the pointer rests", [] { holdDrag(stillAfterSeconds + 0.05); }},
        {"the button is up", [] { appState.leftButtonDown = false; }},
        {"L switched the level off",
         [] {
             holdDrag(0.0);
             handleKey(appState, 'l');
         }},
    };
    for (const Still& still : stills) {
        SCOPED_TRACE(still.name);
        holdDrag(0.0);
        still.make();
        const Image shown = frameImage();
        EXPECT_EQ(shown.countDifferences(full, 0, rows), 0);
        EXPECT_EQ(noticeRowPixels(shown), 0);
    }
    handleKey(appState, 'l');
    holdDrag(0.0);
    EXPECT_EQ(frameImage().countDifferences(coarse, 0, rows), 0);
}

// A small model stays in full detail.
TEST(SimplifiedLevel, NoneForASmallModel) {
    resetViewerOnTurnedCube();
    waitForSimplifiedLevel();
    EXPECT_EQ(simplifiedLevelTriangleCount(), 0u);
    const Image still = frameImage();
    holdDrag(0.0);
    EXPECT_EQ(frameImage().countDifferences(still, 0, rowsBelowOverlay(still)), 0);
}

TEST(SimplifiedLevel, TheMouseMovesTheModelWhileAButtonDragsIt) {
    const struct {
        bool left, right;
        double secondsSinceDrag;
        bool moving;
    } cases[] = {
        {true, false, 0.0, true},   {false, true, 0.09, true},
        {true, true, 0.05, true},   {true, false, stillAfterSeconds + 0.01, false},
        {false, false, 0.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << c.right << " " << c.secondsSinceDrag);
        AppState state{};
        state.leftButtonDown = c.left;
        state.rightButtonDown = c.right;
        state.lastDragSeconds = 10.0;
        EXPECT_EQ(mouseMovesModel(state, 10.0 + c.secondsSinceDrag), c.moving);
    }
}

}  // namespace

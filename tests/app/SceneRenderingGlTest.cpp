// The viewer's window state and frames, read back from a real GL context.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include "AppState.h"
#include "GlTestWindow.h"
#include "KeyBindings.h"
#include "SceneRenderer.h"

namespace {

using namespace glTestWindow;

Image frameImage() {
    renderFrame();
    return Image::readBackBuffer();
}

TEST(ViewerWindow, HasTheRequestedFramebufferSizeAndFixedState) {
    resetViewer("");
    EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 500);
    EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), 500);
    EXPECT_TRUE(integerState(GL_DOUBLEBUFFER));
    EXPECT_GT(integerState(GL_DEPTH_BITS), 0);
    EXPECT_GT(integerState(GL_STENCIL_BITS), 0);

    for (GLenum enabled : {GL_DEPTH_TEST, GL_LIGHTING, GL_CULL_FACE, GL_LIGHT0})
        EXPECT_TRUE(glIsEnabled(enabled));
    for (GLenum disabled : {GL_COLOR_MATERIAL, GL_BLEND, GL_FOG, GL_TEXTURE_2D, GL_LIGHT1}) {
        EXPECT_FALSE(glIsEnabled(disabled));
    }
    EXPECT_EQ(integerState(GL_SHADE_MODEL), GL_SMOOTH);
    EXPECT_EQ(integerState(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_EQ(integerState(GL_UNPACK_ALIGNMENT), 4);
    EXPECT_EQ(integerState(GL_PERSPECTIVE_CORRECTION_HINT), GL_NICEST);
    EXPECT_EQ(integerState(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_EQ(integerState(GL_FRONT_FACE), GL_CCW);

    struct LightValue {
        GLenum name;
        GLfloat expected[4];
    };
    // The position is stored in eye coordinates; it was set under an identity
    // model-view, so it reads back unchanged.
    const LightValue light[] = {{GL_AMBIENT, {0, 0, 0, 1}},
                                {GL_DIFFUSE, {0.7f, 0.7f, 0.7f, 1}},
                                {GL_SPECULAR, {1, 1, 1, 1}},
                                {GL_POSITION, {0, 0, 1, 0}}};
    for (const LightValue& value : light) {
        GLfloat got[4] = {};
        glGetLightfv(GL_LIGHT0, value.name, got);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(got[i], value.expected[i]) << "light parameter " << value.name;
    }
}

TEST(Projection, FollowsTheWindowAndScalesDepthWithTheModel) {
    resetViewer("");
    appState.modelRadius = 1.0f;
    onReshape(800, 400);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 400);
    EXPECT_EQ(integerState(GL_MATRIX_MODE), GL_MODELVIEW);

    GLfloat p[16] = {};
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    EXPECT_NEAR(p[5] / p[0], 2.0f, 1e-5f);               // aspect
    EXPECT_NEAR(p[5], 1.7320508f, 1e-5f);                // cot(30 degrees)
    EXPECT_NEAR(p[14] / (p[10] - 1.0f), 0.1f, 1e-5f);    // near plane
    EXPECT_NEAR(p[14] / (p[10] + 1.0f), 1000.0f, 0.5f);  // far plane
    GLfloat m[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f);

    onReshape(500, 0);  // minimised
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    for (float value : p) EXPECT_TRUE(std::isfinite(value));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    onReshape(500, 500);
}

TEST(Frame, LeavesNoErrorAndTheStateAsItFoundIt) {
    for (const std::string& model : {std::string(), unitCubeFile()}) {
        for (int style = 0; style < 3; ++style) {
            for (bool interleaved : {true, false}) {
                SCOPED_TRACE(testing::Message() << "model '" << model << "' style " << style
                                                << " interleaved " << interleaved);
                resetViewer(model);
                for (int i = 0; i < style; ++i) handleKey(appState, 'd');
                appState.interleavedEnabled = interleaved;
                renderFrame();
                EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
                EXPECT_EQ(integerState(GL_MODELVIEW_STACK_DEPTH), 1);
                EXPECT_EQ(integerState(GL_PROJECTION_STACK_DEPTH), 1);
                EXPECT_EQ(integerState(GL_MATRIX_MODE), GL_MODELVIEW);
                EXPECT_EQ(integerState(GL_DEPTH_FUNC), GL_LEQUAL);
                EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
                EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
                EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
                EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
            }
        }
    }
}

TEST(Frame, InterleavedAndSeparateArraysGiveTheSamePicture) {
    for (int style = 0; style < 3; ++style) {
        SCOPED_TRACE(testing::Message() << "style " << style);
        resetViewerOnTurnedCube();
        for (int i = 0; i < style; ++i) handleKey(appState, 'd');
        const Image interleaved = frameImage();
        handleKey(appState, 'i');
        const Image separate = frameImage();
        // The status line above names the path, so it alone may differ.
        const int belowStatusLines = separate.height - 30;
        EXPECT_EQ(interleaved.countDifferences(separate, 0, belowStatusLines), 0);
        EXPECT_GT(interleaved.countDifferences(separate, 0), 0);
    }
}

TEST(Frame, WireframeAndPointsDifferFromFill) {
    resetViewerOnTurnedCube();
    const Image fill = frameImage();
    handleKey(appState, 'd');
    const Image wireframe = frameImage();
    handleKey(appState, 'd');
    const Image points = frameImage();
    // The filled cube covers thousands of pixels; lines and points leave most
    // of them black.
    EXPECT_GT(fill.countDifferences(wireframe, 8), 5000);
    EXPECT_GT(fill.countDifferences(points, 8), 5000);
    EXPECT_GT(wireframe.countDifferences(points, 8), 100);
}

TEST(Frame, AxesShowAndHide) {
    resetViewerOnTurnedCube();
    const Image withAxes = frameImage();
    const int w = withAxes.width, h = withAxes.height;
    EXPECT_GT(countPixels(withAxes, 0, 0, w, h, isRed), 10);
    EXPECT_GT(countPixels(withAxes, 0, 0, w, h, isGreen), 10);
    EXPECT_GT(countPixels(withAxes, 0, 0, w, h, isBlue), 10);

    handleKey(appState, 'a');
    const Image withoutAxes = frameImage();
    EXPECT_EQ(countPixels(withoutAxes, 0, 0, w, h, isRed), 0);
    EXPECT_EQ(countPixels(withoutAxes, 0, 0, w, h, isGreen), 0);
    EXPECT_EQ(countPixels(withoutAxes, 0, 0, w, h, isBlue), 0);
    // The mesh alone is still there.
    EXPECT_GT(countPixels(withAxes, 0, 0, w, h, isLitGrey), 5000);
    EXPECT_GT(countPixels(withoutAxes, 0, 0, w, h, isLitGrey), 5000);
}

TEST(Frame, SpinAdvancesTwentyDegreesPerSecondOfTheAnimationClock) {
    resetViewerOnTurnedCube();
    const float now = float(appTimer.elapsedMilliseconds());
    appState.lastFrameMillis = now - 1500.0f;
    const Image before = frameImage();
    EXPECT_NEAR(appState.spinAngle, 30.0f, 1e-3f);
    EXPECT_EQ(appState.lastFrameMillis, now);
    const Image unchanged = frameImage();  // the clock is stopped: no spin
    EXPECT_NEAR(appState.spinAngle, 30.0f, 1e-3f);
    EXPECT_EQ(before.countDifferences(unchanged, 0), 0);
}

TEST(Keys, ThreePressesOfDCycleFillWireframePointsAndBack) {
    resetViewer("");
    struct Step {
        unsigned char key;
        GLint mode;
        bool depthAndCulling;
    };
    const Step steps[] = {{'d', GL_LINE, false}, {'D', GL_POINT, false}, {'d', GL_FILL, true}};
    for (const Step& step : steps) {
        handleKey(appState, step.key);
        GLint modes[2] = {};
        glGetIntegerv(GL_POLYGON_MODE, modes);
        EXPECT_EQ(modes[0], step.mode);
        EXPECT_EQ(modes[1], step.mode);
        EXPECT_EQ(bool(glIsEnabled(GL_DEPTH_TEST)), step.depthAndCulling);
        EXPECT_EQ(bool(glIsEnabled(GL_CULL_FACE)), step.depthAndCulling);
    }
    EXPECT_EQ(appState.polygonStyle, PolygonStyle::fill);
}

}  // namespace

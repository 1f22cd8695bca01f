// The viewer's window state and frames, read back from a real GL context.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <initializer_list>

#include <stlmesh/Float3.h>

#include "AppState.h"
#include "CubeFixture.h"
#include "GlTestWindow.h"
#include "KeyBindings.h"
#include "SceneRenderer.h"
#include "Startup.h"
#include "StlEncoder.h"
#include "StlFixtures.h"

using stlmesh::Float3;

namespace {

using namespace glTestWindow;

Image frameImage() {
    renderFrame();
    return Image::readBackBuffer();
}

TEST(ViewerWindow, HasTheRequestedFramebuffer) {
    resetViewer("");
    EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), 500);
    EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), 500);
    EXPECT_TRUE(integerState(GL_DOUBLEBUFFER));
    EXPECT_GT(integerState(GL_DEPTH_BITS), 0);
    EXPECT_GT(integerState(GL_STENCIL_BITS), 0);
}

// The fixed state of start-up, checked by what it does to a picture. Each
// picture is drawn on a cleared frame under identity matrices, so object
// coordinates are clip coordinates (a smaller z is nearer) and the light,
// fixed to the eye, shines along -z onto faces whose normal is +z.
const Float3 towardsLight{0, 0, 1};
const Float3 awayFromLight{0, 0, -1};

struct Triangle {
    float z;
    Float3 normals[3];  // at the corners, in drawing order
    bool counterClockwise;
};

Triangle flat(float z, const Float3& normal, bool counterClockwise = true) {
    return Triangle{z, {normal, normal, normal}, counterClockwise};
}

// Every triangle covers the window's centre: corners (-0.5, -0.5), (0.5,
// -0.5) and (0, 0.5), or the first two swapped for clockwise winding.
Image pictureOf(std::initializer_list<Triangle> triangles) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const Triangle& t : triangles) {
        const float x0 = t.counterClockwise ? -0.5f : 0.5f;
        const float corners[3][2] = {{x0, -0.5f}, {-x0, -0.5f}, {0.0f, 0.5f}};
        glBegin(GL_TRIANGLES);
        for (int i = 0; i < 3; ++i) {
            glNormal3f(t.normals[i].x, t.normals[i].y, t.normals[i].z);
            glVertex3f(corners[i][0], corners[i][1], t.z);
        }
        glEnd();
    }
    const Image image = Image::readBackBuffer();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    return image;
}

// Only the start-up state in force: the fill style that resetViewer applies
// switches the depth test and culling on as well, so both are switched off
// again before the start-up state is set.
void resetToStartUpState() {
    resetViewer("");
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    setUpGlState();
}

Pixel centreOf(const Image& image) {
    return image.at(image.width / 2, image.height / 2);
}

bool samePixel(const Pixel& a, const Pixel& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

TEST(FixedState, DepthTestHidesAFarTriangleAndLetsAnEqualDepthOneThrough) {
    resetToStartUpState();
    const Pixel lit = centreOf(pictureOf({flat(0.0f, towardsLight)}));
    const Pixel unlit = centreOf(pictureOf({flat(0.0f, awayFromLight)}));
    ASSERT_FALSE(samePixel(lit, unlit));
    // The far triangle comes second and still stays hidden.
    EXPECT_TRUE(samePixel(
        centreOf(pictureOf({flat(-0.5f, towardsLight), flat(0.5f, awayFromLight)})), lit));
    // At equal depth the later triangle wins (less-or-equal, not less).
    EXPECT_TRUE(
        samePixel(centreOf(pictureOf({flat(0.0f, awayFromLight), flat(0.0f, towardsLight)})), lit));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(FixedState, CullingDropsABackFace) {
    resetToStartUpState();
    const Pixel front = centreOf(pictureOf({flat(0.0f, towardsLight, true)}));
    const Pixel back = centreOf(pictureOf({flat(0.0f, towardsLight, false)}));
    EXPECT_GT(front.r, 100);
    EXPECT_TRUE(samePixel(back, Pixel{0, 0, 0}));  // the clear colour
}

// The default material (diffuse 0.8, ambient 0.2) under the light's diffuse
// 0.7 and no ambient of its own, plus the default 0.2 ambient of the scene:
// 0.2 * 0.2 + 0.7 * 0.8 = 0.6 of full grey facing the light, 0.04 turned away.
TEST(FixedState, LightMakesAFaceTurnedToItBrighterThanOneTurnedAway) {
    resetToStartUpState();
    const Pixel lit = centreOf(pictureOf({flat(0.0f, towardsLight)}));
    const Pixel unlit = centreOf(pictureOf({flat(0.0f, awayFromLight)}));
    EXPECT_GT(lit.r, unlit.r + 100);
    for (const Pixel& p : {lit, unlit}) {
        EXPECT_EQ(p.r, p.g);
        EXPECT_EQ(p.g, p.b);
    }
    EXPECT_NEAR(lit.r, 0.6 * 255, 3);
    EXPECT_NEAR(unlit.r, 0.04 * 255, 3);
}

// Smooth shading spreads each corner's light across the face; flat shading
// would give the whole face the last corner's.
TEST(FixedState, SmoothShadingBlendsTheCornersLightAcrossAFace) {
    resetToStartUpState();
    const Image picture =
        pictureOf({Triangle{0.0f, {awayFromLight, awayFromLight, towardsLight}, true}});
    const int w = picture.width, h = picture.height;
    const Pixel nearLitCorner = picture.at(w / 2, h * 7 / 10);
    const Pixel nearUnlitCorner = picture.at(w * 3 / 10, h * 27 / 100);
    EXPECT_GT(nearLitCorner.r, nearUnlitCorner.r + 50);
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

// A cube with half its facets red (the other half without colour): the
// viewer draws the red, and C switches the file's colours off and on.
TEST(Frame, FacetColoursShowAndHide) {
    std::string cube = StlEncoder::binary(fixtures::cubeFacets(1.0f));
    for (size_t k = 0; k < 12; k += 2) cube[84 + 50 * k + 49] = char(0x80 | 0x7C);
    resetViewer(fixtures::writeFile("red_cube.stl", cube));
    appState.turnAngle = 30.0f;
    appState.tiltAngle = 25.0f;
    handleKey(appState, 'a');
    const auto reddish = [](const Pixel& p) { return p.r > p.g + 60 && p.r > p.b + 60; };
    const Image colored = frameImage();
    const int w = colored.width, h = colored.height;
    EXPECT_GT(countPixels(colored, 0, 0, w, h, reddish), 1000);
    EXPECT_GT(countPixels(colored, 0, 0, w, h, isLitGrey), 1000);
    handleKey(appState, 'c');
    EXPECT_EQ(countPixels(frameImage(), 0, 0, w, h, reddish), 0);
    handleKey(appState, 'c');
    EXPECT_EQ(frameImage().countDifferences(colored, 0), 0);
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

// The picture drawn without a window is the viewer's own: the same scene in
// the same view gives the same pixels in the window and offscreen.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include "PlatformGl.h"
#else
#include <GL/glx.h>
#endif

#include "AppState.h"
#include "GlTestWindow.h"
#include "KeyBindings.h"
#include "OffscreenRenderer.h"
#include "SceneRenderer.h"

namespace {

using namespace glTestWindow;

// A thread holds one current context, and the GL dispatch refuses to switch
// between window systems while one is current: the window's context is
// released for the offscreen one and made current again afterwards.
class WindowContext {
public:
#if defined(_WIN32)
    WindowContext() : dc(wglGetCurrentDC()), context(wglGetCurrentContext()) {
        wglMakeCurrent(nullptr, nullptr);
    }
    ~WindowContext() {
        wglMakeCurrent(dc, context);
    }

private:
    HDC dc;
    HGLRC context;
#else
    WindowContext()
        : display(glXGetCurrentDisplay()),
          drawable(glXGetCurrentDrawable()),
          context(glXGetCurrentContext()) {
        glXMakeCurrent(display, None, nullptr);
    }
    ~WindowContext() {
        glXMakeCurrent(display, drawable, context);
    }

private:
    Display* display;
    GLXDrawable drawable;
    GLXContext context;
#endif
};

RgbaImage offscreenPicture() {
    RenderOptions options;
    options.width = appState.windowWidth;
    options.height = appState.windowHeight;
    options.style = appState.polygonStyle;
    options.axesVisible = appState.axesVisible;
    options.tiltAngle = appState.tiltAngle;
    options.turnAngle = appState.turnAngle + appState.spinAngle;
    WindowContext window;
    OffscreenRenderer renderer;
    RgbaImage picture;
    EXPECT_TRUE(renderer.render(appState.model, options, picture)) << renderer.error();
    return picture;
}

// Pixels that differ in rows [rowBegin, rowEnd) of the window (bottom row
// 0); the offscreen picture has its top row first.
int countDifferences(const Image& window, const RgbaImage& offscreen, int rowBegin, int rowEnd) {
    int count = 0;
    for (int y = rowBegin; y < rowEnd; ++y) {
        for (int x = 0; x < window.width; ++x) {
            const Pixel& a = window.at(x, y);
            const uint8_t* b = offscreen.at(x, offscreen.height - 1 - y);
            count += a.r != b[0] || a.g != b[1] || a.b != b[2];
        }
    }
    return count;
}

TEST(OffscreenAndWindow, DrawTheSameScenePixelForPixel) {
    for (int style = 0; style < 3; ++style) {
        SCOPED_TRACE(testing::Message() << "style " << style);
        resetViewerOnTurnedCube();
        for (int i = 0; i < style; ++i) handleKey(appState, 'd');
        renderFrame();
        const Image window = Image::readBackBuffer();
        const RgbaImage offscreen = offscreenPicture();
        ASSERT_EQ(offscreen.width, window.width);
        ASSERT_EQ(offscreen.height, window.height);
        // The overlay's text lines lie in the top 30 and the bottom 15 rows;
        // everything between them is the scene alone.
        EXPECT_EQ(countDifferences(window, offscreen, 15, window.height - 30), 0);
        const auto drawn = [](const Pixel& p) { return p.r + p.g + p.b > 0; };
        EXPECT_GT(countPixels(window, 0, 15, window.width, window.height - 30, drawn), 500);
    }
}

}  // namespace

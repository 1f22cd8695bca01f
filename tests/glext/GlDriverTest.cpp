// Against the real driver: Mesa in a GLUT window (under Xvfb in CI; the
// Windows build runs under Wine, whose opengl32 hands WGL on to Mesa).
#include <GL/glut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "GlExtensionRegistry.h"
#include "WindowSystemEntryPoints.h"
#include "WindowSystemGl.h"

namespace {

std::set<std::string> namesIn(const char* text) {
    std::set<std::string> names;
    std::string name;
    for (const char* c = text;; ++c) {
        if (*c == ' ' || *c == '\0') {
            if (!name.empty()) names.insert(name);
            name.clear();
            if (*c == '\0') return names;
        } else {
            name += *c;
        }
    }
}

// The window system's extension string, asked of the driver directly, and
// one of its extensions that every driver of that window system lists.
#if defined(_WIN32)
const char* windowSystemExtensions() {
    const auto query = reinterpret_cast<PFNWGLGETEXTENSIONSSTRINGARBPROC>(
        reinterpret_cast<GlEntryPoint>(wglGetProcAddress("wglGetExtensionsStringARB")));
    return query != nullptr ? query(wglGetCurrentDC()) : "";
}
const char* const windowSystemExtension = "WGL_ARB_pixel_format";
#else
const char* windowSystemExtensions() {
    Display* display = glXGetCurrentDisplay();
    return glXQueryExtensionsString(display, DefaultScreen(display));
}
const char* const windowSystemExtension = "GLX_SGIX_fbconfig";
#endif

class GlDriver : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        int argc = 1;
        char name[] = "glext_driver_tests";
        char* argv[] = {name, nullptr};
        glutInit(&argc, argv);
        glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
        glutInitWindowSize(64, 64);
        glutCreateWindow(name);
    }
};

TEST_F(GlDriver, RegistryListsTheContextsAndTheDisplaysExtensions) {
    const std::vector<std::string>& listed = GlExtensionRegistry::instance().listExtensions();

    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    const std::set<std::string> gl =
        namesIn(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
    const std::set<std::string> windowSystem = namesIn(windowSystemExtensions());
    ASSERT_FALSE(windowSystem.empty());
    std::set<std::string> expected = gl;
    expected.insert(windowSystem.begin(), windowSystem.end());
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), expected);
    EXPECT_TRUE(GlExtensionRegistry::instance().hasExtension("GL_ARB_vertex_buffer_object"));
    EXPECT_TRUE(GlExtensionRegistry::instance().hasExtension(windowSystemExtension));
}

TEST_F(GlDriver, FetchedBufferObjectEntryPointsWork) {
    ASSERT_TRUE(GlExtensionRegistry::instance().hasExtension("GL_ARB_vertex_buffer_object"));
    ASSERT_NE(glGenBuffersPtr, nullptr);

    GLuint buffer = 0;
    glGenBuffersPtr(1, &buffer);
    glBindBufferPtr(GL_ARRAY_BUFFER, buffer);
    const float data[5] = {1, 2, 3, 4, 5};
    glBufferDataPtr(GL_ARRAY_BUFFER, sizeof data, data, GL_STATIC_DRAW);
    GLint size = 0;
    glGetBufferParameterivPtr(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBufferPtr(GL_ARRAY_BUFFER, 0);
    glDeleteBuffersPtr(1, &buffer);

    EXPECT_EQ(size, GLint(sizeof data));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

#if defined(_WIN32)
// Wine's WGL offers swap control, so the v-sync path really runs; the
// interval is read back through the extension's own getter.
TEST_F(GlDriver, SwapIntervalIsSetThroughWgl) {
    ASSERT_TRUE(GlExtensionRegistry::instance().hasExtension("WGL_EXT_swap_control"));
    ASSERT_NE(wglSwapIntervalEXTPtr, nullptr);
    ASSERT_NE(wglGetSwapIntervalEXTPtr, nullptr);

    ASSERT_TRUE(windowSystemGl().setSwapInterval(1));
    EXPECT_EQ(wglGetSwapIntervalEXTPtr(), 1);
    ASSERT_TRUE(windowSystemGl().setSwapInterval(0));
    EXPECT_EQ(wglGetSwapIntervalEXTPtr(), 0);
}
#else
// Under Xvfb the display does not offer GLX_EXT_swap_control, so its entry
// point must stay unfetched: the client library resolves it anyway, and the
// call would end the process.
TEST_F(GlDriver, SwapIntervalIsSetOnlyWhenTheDisplayOffersIt) {
    const bool listed = GlExtensionRegistry::instance().hasExtension(swapControlExtensionName);
    EXPECT_EQ(glXSwapIntervalEXTPtr != nullptr, listed);
    EXPECT_EQ(windowSystemGl().setSwapInterval(0), listed);
}
#endif

}  // namespace

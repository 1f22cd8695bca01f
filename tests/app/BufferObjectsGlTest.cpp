// The buffer-object path against the real driver, in the viewer's window.
#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "AppState.h"
#include "BufferObjects.h"
#include "GlExtensionRegistry.h"
#include "GlTestWindow.h"
#include "KeyBindings.h"
#include "SceneRenderer.h"
#include "WindowSystemGl.h"

#if !defined(_WIN32)
#include <GL/glx.h>
#endif

using stlmesh::StlModel;

namespace {

using namespace glTestWindow;

// The viewer as start-up leaves it: the cube loaded, turned so that three
// faces show, buffer objects set up.
void startWithBuffers() {
    resetViewerOnTurnedCube();
    testing::internal::CaptureStdout();
    setUpBufferObjects();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(appState.vboAvailable);
}

// Not in the viewer's entry-point table, which has only what it calls.
bool isBuffer(GLuint id) {
    const auto isBufferPtr =
        reinterpret_cast<PFNGLISBUFFERPROC>(windowSystemGl().lookUpEntryPoint("glIsBuffer"));
    return isBufferPtr(id) == GL_TRUE;
}

// The bytes a buffer holds, read back through a mapping.
std::vector<unsigned char> bufferContents(GLenum target, GLuint id) {
    glBindBufferPtr(target, id);
    GLint size = 0;
    glGetBufferParameterivPtr(target, GL_BUFFER_SIZE, &size);
    std::vector<unsigned char> bytes(size_t(size > 0 ? size : 0));
    if (const void* mapped = glMapBufferPtr(target, GL_READ_ONLY)) {
        std::memcpy(bytes.data(), mapped, bytes.size());
        glUnmapBufferPtr(target);
    }
    glBindBufferPtr(target, 0);
    return bytes;
}

std::vector<unsigned char> bytesOf(const void* data, size_t size) {
    const unsigned char* first = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(first, first + size);
}

TEST(BufferObjects, StartUpReportsSupportAndStartsOnTheBufferPath) {
    resetViewer(unitCubeFile());
    testing::internal::CaptureStdout();
    setUpBufferObjects();
    printBufferSupport(std::cout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Video card supports GL_ARB_vertex_buffer_object.\n");
    EXPECT_TRUE(appState.vboAvailable);
    EXPECT_TRUE(appState.vboEnabled);
    EXPECT_TRUE(appState.interleavedEnabled);
}

TEST(BufferObjects, UploadHoldsTheModelArraysAtTheirSizes) {
    startWithBuffers();
    uploadSeparateBuffer();
    StlModel& model = appState.model;
    ASSERT_GT(model.indexCount(), 0u);

    const std::vector<unsigned char> interleaved =
        bufferContents(GL_ARRAY_BUFFER, appState.interleavedBufferId);
    std::vector<unsigned char> separate = bytesOf(model.vertexData(), model.vertexBytes());
    const std::vector<unsigned char> normals = bytesOf(model.normalData(), model.normalBytes());
    separate.insert(separate.end(), normals.begin(), normals.end());

    EXPECT_EQ(interleaved.size(), model.interleavedBytes());
    EXPECT_EQ(interleaved, bytesOf(model.interleavedData(), model.interleavedBytes()));
    EXPECT_EQ(bufferContents(GL_ARRAY_BUFFER, appState.separateBufferId), separate);
    EXPECT_EQ(bufferContents(GL_ELEMENT_ARRAY_BUFFER, appState.indexBufferId),
              bytesOf(model.indexData(), model.indexBytes()));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The first frame draws interleaved, so start-up leaves the separate buffer
// for just after it; the display callback then uploads it once.
TEST(BufferObjects, SeparateBufferFollowsTheFirstFrame) {
    startWithBuffers();
    EXPECT_NE(appState.interleavedBufferId, 0u);
    EXPECT_NE(appState.indexBufferId, 0u);
    EXPECT_EQ(appState.separateBufferId, 0u);

    onDisplay();
    const GLuint separateId = appState.separateBufferId;
    EXPECT_TRUE(isBuffer(separateId));
    onDisplay();
    EXPECT_EQ(appState.separateBufferId, separateId);
    EXPECT_EQ(integerState(GL_ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(BufferObjects, FrameLeavesNoBufferBoundAndNoArrayEnabled) {
    startWithBuffers();
    for (bool interleavedArrays : {true, false}) {
        appState.interleavedEnabled = interleavedArrays;
        renderFrame();
        EXPECT_EQ(integerState(GL_ARRAY_BUFFER_BINDING), 0) << interleavedArrays;
        EXPECT_EQ(integerState(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0) << interleavedArrays;
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The separate path, asked for before its buffer was uploaded (a key before
// the first frame), uploads it and draws the same picture.
TEST(BufferObjects, FourPathsDrawTheSamePicture) {
    startWithBuffers();
    // The overlay names the path in its top rows; the mesh is compared below.
    const int rowsBelowOverlay = appState.windowHeight - 60;
    std::vector<Image> images;
    for (bool buffers : {true, false}) {
        for (bool interleavedArrays : {true, false}) {
            appState.vboEnabled = buffers;
            appState.interleavedEnabled = interleavedArrays;
            renderFrame();
            images.push_back(Image::readBackBuffer());
        }
    }
    const Image& first = images.front();
    EXPECT_GT(countPixels(first, 0, 0, first.width, rowsBelowOverlay, isLitGrey), 5000);
    for (size_t i = 1; i < images.size(); ++i) {
        EXPECT_EQ(images[i].countDifferences(first, 1, rowsBelowOverlay), 0) << "path " << i;
    }
}

// A key can reach the viewer before its first frame, so Space may send that
// frame down the client-array path straight after the upload; a buffer left
// bound would turn its pointers into offsets.
TEST(BufferObjects, ClientArraysDrawRightAfterTheUpload) {
    startWithBuffers();
    EXPECT_EQ(integerState(GL_ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(integerState(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
    const int rowsBelowOverlay = appState.windowHeight - 60;
    handleKey(appState, ' ');
    ASSERT_FALSE(appState.vboEnabled);
    renderFrame();
    const Image clientArrays = Image::readBackBuffer();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    handleKey(appState, ' ');
    renderFrame();
    const Image buffers = Image::readBackBuffer();
    EXPECT_GT(countPixels(buffers, 0, 0, buffers.width, rowsBelowOverlay, isLitGrey), 5000);
    EXPECT_EQ(clientArrays.countDifferences(buffers, 1, rowsBelowOverlay), 0);
}

TEST(CreateVbo, KeepsABufferThatHoldsEveryByte) {
    resetViewer("");
    GlExtensionRegistry::instance();
    const float data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    testing::internal::CaptureStdout();
    const GLuint id = createVBO(data, int(sizeof data), GL_ARRAY_BUFFER, GL_STATIC_DRAW);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    ASSERT_NE(id, 0u);
    EXPECT_EQ(integerState(GL_ARRAY_BUFFER_BINDING), GLint(id));
    EXPECT_EQ(bufferContents(GL_ARRAY_BUFFER, id), bytesOf(data, sizeof data));
    releaseVBO(id);
    EXPECT_FALSE(isBuffer(id));
}

TEST(CreateVbo, SizeTheDriverRefusesGivesZeroDeletesAndReportsOncePerCall) {
    resetViewer("");
    GlExtensionRegistry::instance();
    const float data[4] = {};
    testing::internal::CaptureStdout();
    const GLuint first = createVBO(data, -16, GL_ARRAY_BUFFER, GL_STATIC_DRAW);
    // Deleting the buffer also unbinds it; one left bound would show here.
    const GLint boundAfterFirst = integerState(GL_ARRAY_BUFFER_BINDING);
    const GLuint second = createVBO(data, -1, GL_ELEMENT_ARRAY_BUFFER, GL_STATIC_DRAW);
    const std::string output = testing::internal::GetCapturedStdout();

    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, 0u);
    EXPECT_EQ(boundAfterFirst, 0);
    EXPECT_EQ(integerState(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(output,
              "[createVBO()] Data size is mismatch with input array\n"
              "[createVBO()] Data size is mismatch with input array\n");
    EXPECT_EQ(glGetError(), GLenum(GL_INVALID_VALUE));
}

TEST(OnExit, ReleasesTheBuffersWhileTheContextIsCurrent) {
    startWithBuffers();
    uploadSeparateBuffer();
    const GLuint ids[] = {appState.interleavedBufferId, appState.separateBufferId,
                          appState.indexBufferId};
    onExit();
    for (GLuint id : ids) EXPECT_FALSE(isBuffer(id)) << id;
    EXPECT_EQ(appState.interleavedBufferId, 0u);
    EXPECT_EQ(appState.separateBufferId, 0u);
    EXPECT_EQ(appState.indexBufferId, 0u);
}

#if !defined(_WIN32)
TEST(OnExit, SkipsTheReleaseWithoutACurrentContext) {
    startWithBuffers();
    const GLuint interleavedId = appState.interleavedBufferId;
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = glXGetCurrentDrawable();
    const GLXContext context = glXGetCurrentContext();
    ASSERT_TRUE(glXMakeCurrent(display, None, nullptr));

    onExit();

    ASSERT_TRUE(glXMakeCurrent(display, drawable, context));
    EXPECT_EQ(appState.interleavedBufferId, interleavedId);
    EXPECT_TRUE(isBuffer(interleavedId));
}
#endif

}  // namespace

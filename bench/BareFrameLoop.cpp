// The frame the viewer is measured against: the viewer's window, GL state,
// light, camera and spin around one glDrawElements of the mesh through one of
// the four paths, and nothing else (no axes, no overlay, no frame-rate
// bookkeeping). It draws until it is closed; frame-rate-bench.sh counts its
// swaps with the swap-rate preload.
//
//   bare_frame_loop MESH.stl vbo|client interleaved|separate

#include <GL/freeglut.h>

#include <cstdio>
#include <cstring>
#include <sstream>

#include <stlmesh/StlModel.h>
#include <stlmesh/Stopwatch.h>

#include "GlEntryPoints.h"
#include "GlExtensionRegistry.h"
#include "MeshSource.h"
#include "ModelFrame.h"
#include "Scene.h"
#include "SceneGlState.h"
#include "VsyncControl.h"

using stlmesh::StlModel;
using stlmesh::Stopwatch;

namespace {

// GLUT callbacks carry no user argument, so what main prepares and the callbacks draw is kept at
// file scope. main fills it before glutMainLoop, which is where the callbacks start to run.
StlModel model;
MeshSource mesh{};
ModelFrame modelFrame{};
Stopwatch spinClock;

// Needs a current GL context. Null data reserves the bytes without filling them. The target is
// left unbound, so a caller that goes on to fill the buffer must bind it again.
GLuint bufferOf(GLenum target, GLsizeiptr bytes, const void* data) {
    GLuint id = 0;
    glGenBuffersPtr(1, &id);
    glBindBufferPtr(target, id);
    glBufferDataPtr(target, bytes, data, GL_STATIC_DRAW);
    glBindBufferPtr(target, 0);
    return id;
}

// The viewer's buffer layouts: the interleaved array as it is, or all
// positions followed by all normals.
MeshSource bufferSource(bool interleaved) {
    const GLsizei indexCount = GLsizei(model.indexCount());
    const GLuint indices = bufferOf(GL_ELEMENT_ARRAY_BUFFER, model.indexBytes(), model.indexData());
    if (interleaved) {
        const GLuint vertices =
            bufferOf(GL_ARRAY_BUFFER, model.interleavedBytes(), model.interleavedData());
        // Position and normal alternate in one buffer: the first normal starts after three floats,
        // at byte 12, and both step by the model's stride.
        return {vertices,       indices,         bufferOffset(0), bufferOffset(3 * sizeof(float)),
                model.stride(), bufferOffset(0), indexCount};
    }
    // Reserves room for both arrays, then fills it in two parts. If the positions take 1200 bytes,
    // the normals are copied to byte 1200 and their offset in the result is 1200 too; the two must
    // agree.
    const GLuint vertices =
        bufferOf(GL_ARRAY_BUFFER, model.vertexBytes() + model.normalBytes(), nullptr);
    glBindBufferPtr(GL_ARRAY_BUFFER, vertices);
    glBufferSubDataPtr(GL_ARRAY_BUFFER, 0, model.vertexBytes(), model.vertexData());
    glBufferSubDataPtr(GL_ARRAY_BUFFER, model.vertexBytes(), model.normalBytes(),
                       model.normalData());
    glBindBufferPtr(GL_ARRAY_BUFFER, 0);
    // Stride 0 tells GL that the values of each array are tightly packed.
    return {vertices, indices,         bufferOffset(0), bufferOffset(model.vertexBytes()),
            0,        bufferOffset(0), indexCount};
}

void onDisplay() {
    // The angle follows elapsed time, not the number of frames: 5000 ms gives 100, however fast
    // the drawing is.
    const float spinAngle = float(spinClock.elapsedMilliseconds()) * 0.02f;
    drawScene({modelFrame, 0.0f, spinAngle, false, 1.0f}, model.bounds(), mesh);
    glutSwapBuffers();
}

void onIdle() {
    // Asks for the next frame as soon as GLUT is idle, so drawing never pauses.
    glutPostRedisplay();
}

void onReshape(int width, int height) {
    applyPerspective(width, height, modelFrame.radius);
}

// Checks the count first, since argv[2] and argv[3] are read next. A word that matches neither
// choice leaves its flag false and makes the result false, so the flags mean something only when
// this returns true.
bool parsePath(int argc, char** argv, bool& buffers, bool& interleaved) {
    if (argc != 4) return false;
    buffers = std::strcmp(argv[2], "vbo") == 0;
    interleaved = std::strcmp(argv[3], "interleaved") == 0;
    return (buffers || std::strcmp(argv[2], "client") == 0) &&
           (interleaved || std::strcmp(argv[3], "separate") == 0);
}

}  // namespace

int main(int argc, char** argv) {
    bool buffers = false;
    bool interleaved = false;
    if (!parsePath(argc, argv, buffers, interleaved)) {
        std::fprintf(stderr, "usage: bare_frame_loop MESH.stl vbo|client interleaved|separate\n");
        return 2;
    }
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
    glutInitWindowSize(500, 500);
    glutInitWindowPosition(100, 100);
    glutCreateWindow(argv[0]);
    glutDisplayFunc(onDisplay);
    glutIdleFunc(onIdle);
    glutReshapeFunc(onReshape);
    // GL calls need the context that glutCreateWindow has just made current.
    setUpGlState();
    if (!model.read(argv[1])) {
        std::fprintf(stderr, "bare_frame_loop: %s\n", model.getErrorMessage().c_str());
        return 1;
    }
    modelFrame = computeModelFrame(model.bounds());
    // The client path goes on without the extension; only the vbo path stops here, before
    // bufferSource would call the buffer entry points.
    const bool buffersListed =
        GlExtensionRegistry::instance().hasExtension("GL_ARB_vertex_buffer_object");
    if (buffers && !buffersListed) {
        std::fprintf(stderr, "bare_frame_loop: the driver has no buffer objects\n");
        return 1;
    }
    mesh = buffers ? bufferSource(interleaved) : clientArrays(model, interleaved);
    std::ostringstream ignored;
    // The v-sync message goes into a stream that nobody reads, so the program's output stays free
    // of it.
    disableVsync(GlExtensionRegistry::instance(), ignored);
    // Started last, so that loading and uploading don't turn the model before its first frame.
    spinClock.start();
    glutMainLoop();
    return 0;
}

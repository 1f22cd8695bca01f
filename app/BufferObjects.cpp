/*
 * Copies mesh arrays into GL buffer objects and describes them as a MeshSource for drawing.
 * setUpBufferObjects decides whether buffers can be used and uploads the two that the first frame
 * needs; the separate buffer follows on demand. The ids for the main model live in appState, while
 * another mesh carries its own in a MeshBuffers. An id of 0 stands for no buffer, and both the
 * on-demand upload and releaseMeshBuffers rely on that.
 */
#include "BufferObjects.h"

#include <initializer_list>
#include <iostream>

#include "AppState.h"
#include "GlExtensionRegistry.h"
#include "WindowSystemGl.h"

using stlmesh::StlModel;

namespace {

const char* const bufferObjectExtension = "GL_ARB_vertex_buffer_object";

GLuint generateBuffer() {
    GLuint id = 0;
    glGenBuffersPtr(1, &id);
    return id;
}

// Positions from offset 0, then normals from offset vertexBytes(); left
// unbound.
GLuint newSeparateBuffer(const StlModel& model) {
    const GLuint id = generateBuffer();
    glBindBufferPtr(GL_ARRAY_BUFFER, id);
    const GLsizeiptr vertexBytes = model.vertexBytes();
    // Null data only reserves storage for both blocks, which the two calls below fill. With 300
    // bytes of positions and 300 of normals, 600 bytes are reserved and the normals start at byte
    // 300.
    glBufferDataPtr(GL_ARRAY_BUFFER, vertexBytes + model.normalBytes(), nullptr, GL_STATIC_DRAW);
    glBufferSubDataPtr(GL_ARRAY_BUFFER, 0, vertexBytes, model.vertexData());
    glBufferSubDataPtr(GL_ARRAY_BUFFER, vertexBytes, model.normalBytes(), model.normalData());
    glBindBufferPtr(GL_ARRAY_BUFFER, 0);
    return id;
}

// Takes the id by reference so that the stored copy becomes 0; uploadSeparateBuffer would
// otherwise take a deleted buffer for an existing one.
void deleteBuffer(GLuint& id) {
    glDeleteBuffersPtr(1, &id);
    id = 0;
}

}  // namespace

bool bufferObjectsUsable(const GlExtensionRegistry& registry) {
    return registry.hasExtension(bufferObjectExtension) && glGenBuffersPtr != nullptr &&
           glBindBufferPtr != nullptr && glBufferDataPtr != nullptr &&
           glBufferSubDataPtr != nullptr && glGetBufferParameterivPtr != nullptr &&
           glDeleteBuffersPtr != nullptr;
}

void setUpBufferObjects() {
    appState.vboAvailable = bufferObjectsUsable(GlExtensionRegistry::instance());
    appState.vboEnabled = appState.vboAvailable;
    // uploadFirstFrameBuffers calls through the entry points without testing them, so it may run
    // only after this check.
    if (appState.vboAvailable) uploadFirstFrameBuffers();
}

void printBufferSupport(std::ostream& out) {
    const char* const verdict = appState.vboAvailable ? "supports " : "does NOT support ";
    out << "Video card " << verdict << bufferObjectExtension << "." << std::endl;
}

void uploadModelBuffers() {
    // Buffers that already exist must be released first: the call below overwrites two ids without
    // deleting their buffers, and uploadSeparateBuffer would keep the old separate buffer because
    // its id is not 0.
    uploadFirstFrameBuffers();
    uploadSeparateBuffer();
}

void uploadFirstFrameBuffers() {
    StlModel& model = appState.model;

    appState.interleavedBufferId = generateBuffer();
    glBindBufferPtr(GL_ARRAY_BUFFER, appState.interleavedBufferId);
    const float* interleaved = model.interleavedData();
    glBufferDataPtr(GL_ARRAY_BUFFER, model.interleavedBytes(), interleaved, GL_STATIC_DRAW);

    appState.indexBufferId = generateBuffer();
    glBindBufferPtr(GL_ELEMENT_ARRAY_BUFFER, appState.indexBufferId);
    glBufferDataPtr(GL_ELEMENT_ARRAY_BUFFER, model.indexBytes(), model.indexData(), GL_STATIC_DRAW);

    // A key can arrive before the first frame and switch it to client arrays,
    // whose pointers would be read as offsets into a bound buffer.
    glBindBufferPtr(GL_ARRAY_BUFFER, 0);
    glBindBufferPtr(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void uploadSeparateBuffer() {
    if (!appState.vboAvailable || appState.separateBufferId != 0) return;
    appState.separateBufferId = newSeparateBuffer(appState.model);
}

MeshSource bufferObjectSource() {
    // Normally uploaded just after the first frame; a key pressed before
    // that frame asks for it sooner.
    if (!appState.interleavedEnabled) uploadSeparateBuffer();
    const MeshBuffers buffers{appState.interleavedBufferId, appState.separateBufferId,
                              appState.indexBufferId};
    return meshBufferSource(appState.model, buffers, appState.interleavedEnabled);
}

void releaseBuffers() {
    // Some of these may never have been created, such as the separate buffer; glDeleteBuffers
    // ignores an id of 0.
    deleteBuffer(appState.interleavedBufferId);
    deleteBuffer(appState.separateBufferId);
    deleteBuffer(appState.indexBufferId);
}

void uploadMeshBuffers(const StlModel& model, MeshBuffers& buffers) {
    buffers.interleaved = generateBuffer();
    glBindBufferPtr(GL_ARRAY_BUFFER, buffers.interleaved);
    glBufferDataPtr(GL_ARRAY_BUFFER, model.interleavedBytes(), model.interleavedData(),
                    GL_STATIC_DRAW);
    glBindBufferPtr(GL_ARRAY_BUFFER, 0);
    buffers.separate = newSeparateBuffer(model);
    buffers.index = generateBuffer();
    glBindBufferPtr(GL_ELEMENT_ARRAY_BUFFER, buffers.index);
    glBufferDataPtr(GL_ELEMENT_ARRAY_BUFFER, model.indexBytes(), model.indexData(), GL_STATIC_DRAW);
    glBindBufferPtr(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void releaseMeshBuffers(MeshBuffers& buffers) {
    for (GLuint* id : {&buffers.interleaved, &buffers.separate, &buffers.index})
        if (*id != 0) deleteBuffer(*id);
}

MeshSource meshBufferSource(const StlModel& model, const MeshBuffers& buffers, bool interleaved) {
    const GLsizei indexCount = GLsizei(model.indexCount());
    if (interleaved) {
        // Each vertex holds its position first and its normal after three floats, at byte 12 with
        // 4-byte floats; the stride leads from one vertex to the next.
        return {
            buffers.interleaved, buffers.index,   bufferOffset(0), bufferOffset(3 * sizeof(float)),
            model.stride(),      bufferOffset(0), indexCount};
    }
    // A stride of 0 tells the GL that the elements are tightly packed. The normals begin where the
    // whole block of positions ends, matching the layout newSeparateBuffer writes.
    return {buffers.separate, buffers.index, bufferOffset(0), bufferOffset(model.vertexBytes()), 0,
            bufferOffset(0),  indexCount};
}

void onExit() {
    // Availability is tested first because without it the delete entry point may be null, and the
    // context is tested because GL calls need a current one.
    if (appState.vboAvailable && windowSystemGl().currentDevice() != nullptr) releaseBuffers();
}

GLuint createVBO(const void* data, int dataSize, GLenum target, GLenum usage) {
    GLuint id = generateBuffer();
    glBindBufferPtr(target, id);
    glBufferDataPtr(target, dataSize, data, usage);
    GLint storedSize = 0;
    glGetBufferParameterivPtr(target, GL_BUFFER_SIZE, &storedSize);
    // A negative size is caught here too: for -4 the GL rejects the upload, the new buffer's size
    // stays 0, and 0 differs from -4. deleteBuffer also sets id to 0, which becomes the failure
    // result.
    if (storedSize != dataSize) {
        deleteBuffer(id);
        std::cout << "[createVBO()] Data size is mismatch with input array\n";
    }
    return id;
}

void releaseVBO(GLuint bufferId) {
    // The id comes by value, so the caller's copy keeps its old number and must not be used again.
    glDeleteBuffersPtr(1, &bufferId);
}

#pragma once

#include <ostream>

#include "MeshSource.h"
#include "PlatformGl.h"

class GlExtensionRegistry;

namespace stlmesh {
class StlModel;
}

// The mesh in GL buffer objects, the second way of feeding it to the GL beside
// client arrays. Buffer ids live in appState; every function here needs the
// window's context current, and all but onExit need appState.vboAvailable.

// Whether the viewer can use buffer objects: the driver lists
// GL_ARB_vertex_buffer_object and resolved all six entry points the viewer
// calls. A listed extension with an unresolved entry point counts as absent,
// so the viewer falls back to client arrays instead of calling null.
bool bufferObjectsUsable(const GlExtensionRegistry& registry);

// Start-up: builds the registry, sets vboAvailable and vboEnabled and, when
// available, uploads the buffers the first frame draws
// (uploadFirstFrameBuffers). Prints nothing; printBufferSupport says the
// verdict.
void setUpBufferObjects();

// "Video card supports GL_ARB_vertex_buffer_object." or the NOT line, as
// appState.vboAvailable says, flushed.
void printBufferSupport(std::ostream& out);

// Creates and fills all three buffers from appState.model: the interleaved,
// the index and the separate one. Leaves no buffer bound, so either path may
// draw the next frame.
void uploadModelBuffers();

// The interleaved and the index buffer alone: what the first frame draws
// (it starts interleaved). Leaves no buffer bound.
void uploadFirstFrameBuffers();

// The separate buffer (positions, then normals from offset vertexBytes()),
// when buffer objects are available and it is not there yet; else nothing.
// Start-up leaves it for just after the first frame, which it would delay
// by a third of the upload. Leaves no buffer bound.
void uploadSeparateBuffer();

// The mesh in the buffers, interleaved or separate as appState says, for
// drawMesh (which binds them and leaves nothing bound). Uploads the separate
// buffer first when that path is asked for before it exists.
MeshSource bufferObjectSource();

// Deletes the three buffers and sets their ids to 0.
void releaseBuffers();

// The three buffers of a mesh other than appState.model's (the simplified
// level), laid out as the model's are; ids 0 when there are none.
struct MeshBuffers {
    GLuint interleaved = 0;
    GLuint separate = 0;
    GLuint index = 0;
};

// Creates and fills all three buffers of `buffers` from `model`. Leaves no
// buffer bound.
void uploadMeshBuffers(const stlmesh::StlModel& model, MeshBuffers& buffers);

// Deletes the buffers that exist and sets their ids to 0.
void releaseMeshBuffers(MeshBuffers& buffers);

// `model` in `buffers`, interleaved or separate, for drawMesh.
MeshSource meshBufferSource(const stlmesh::StlModel& model, const MeshBuffers& buffers,
                            bool interleaved);

// Exit handler: releases the buffers when they exist and a context is still
// current. When the window was closed first the toolkit has already destroyed
// the context, and the driver freed the buffers with it.
void onExit();

// One buffer of `dataSize` bytes from `data` on `target` with `usage`; stays
// bound to `target`. When the driver does not store exactly `dataSize` bytes
// (a negative size, or memory it could not get) the buffer is deleted, a
// message is written to standard output, and 0 is returned.
GLuint createVBO(const void* data, int dataSize, GLenum target, GLenum usage);

// Deletes one buffer.
void releaseVBO(GLuint bufferId);

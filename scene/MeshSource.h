#pragma once

#include <cstdint>

#include "PlatformGl.h"

namespace stlmesh {
class StlModel;
}

// Where the mesh's positions, normals and indices are read from when it is
// drawn: client memory, or byte offsets into buffer objects. The two ways of
// feeding the GL differ only in this.
struct MeshSource {
    GLuint arrayBuffer;  // 0: `positions` and `normals` are client pointers
    GLuint indexBuffer;  // 0: `indices` is a client pointer
    const void* positions;
    const void* normals;
    GLsizei stride;  // bytes between vertices; 0 for tightly packed arrays
    const void* indices;
    GLsizei indexCount;
    // Client memory of RGBA bytes, four per vertex, that colour the material
    // (ambient and diffuse) vertex by vertex; null for the material alone.
    const void* colors = nullptr;
};

// The model's own arrays in client memory: the interleaved array, or the
// separate position and normal arrays. The pointers stay valid while the
// model's arrays do.
MeshSource clientArrays(stlmesh::StlModel& model, bool interleaved);

// Byte offset `bytes` as a buffer-object pointer.
const void* bufferOffset(std::uintptr_t bytes);

// One glDrawElements of triangles with 32-bit indices from `source`, lit
// with per-vertex normals (and coloured by its colours when it has them). Binds the source's
// buffers when it has them and leaves nothing bound and both client arrays disabled. A client
// source must be drawn with no buffer bound to either target, as every draw leaves it.
void drawMesh(const MeshSource& source);

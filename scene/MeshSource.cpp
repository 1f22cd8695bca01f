/*
 * Describes a mesh's arrays and draws them with fixed-function GL. clientArrays fills a MeshSource
 * from a model, and drawMesh binds, points, draws and then undoes its bindings and array switches.
 */
#include "MeshSource.h"

#include <stlmesh/StlModel.h>

#include "GlEntryPoints.h"

using stlmesh::StlModel;

MeshSource clientArrays(StlModel& model, bool interleaved) {
    const GLsizei indexCount = GLsizei(model.indexCount());
    if (interleaved) {
        const float* vertex = model.interleavedData();
        return {0, 0, vertex, vertex + 3, model.stride(), model.indexData(), indexCount};
    }
    return {0, 0, model.vertexData(), model.normalData(), 0, model.indexData(), indexCount};
}

const void* bufferOffset(std::uintptr_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

void drawMesh(const MeshSource& source) {
    // Binding comes before the pointer calls, because each of them captures the array buffer bound
    // at that moment.
    if (source.arrayBuffer != 0) glBindBufferPtr(GL_ARRAY_BUFFER, source.arrayBuffer);
    if (source.indexBuffer != 0) glBindBufferPtr(GL_ELEMENT_ARRAY_BUFFER, source.indexBuffer);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glNormalPointer(GL_FLOAT, source.stride, source.normals);
    glVertexPointer(3, GL_FLOAT, source.stride, source.positions);
    if (source.colors != nullptr) {
        glEnableClientState(GL_COLOR_ARRAY);
        // Colours are client memory, so a source that has them needs arrayBuffer 0; with a buffer
        // bound this pointer would be taken as an offset.
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, source.colors);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
    }
    glDrawElements(GL_TRIANGLES, source.indexCount, GL_UNSIGNED_INT, source.indices);
    // Switched off again so that a later mesh without colours is drawn in the plain material
    // state.
    if (source.colors != nullptr) {
        glDisable(GL_COLOR_MATERIAL);
        glDisableClientState(GL_COLOR_ARRAY);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    // A client source's pointers would be read as offsets into a buffer left
    // bound, so nothing stays bound after a buffer source.
    if (source.arrayBuffer != 0) glBindBufferPtr(GL_ARRAY_BUFFER, 0);
    if (source.indexBuffer != 0) glBindBufferPtr(GL_ELEMENT_ARRAY_BUFFER, 0);
}

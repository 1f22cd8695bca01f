#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <stlmesh/Float3.h>
#include <stlmesh/StlFileFacts.h>

namespace stlmesh {

class StlModel;

// A triangle mesh read for checking rather than drawing: positions and
// triangles without normals or an interleaved array, so that a check of a
// big file holds little more than its triangles.
struct PositionMesh {
    // Three floats a vertex: corner q lies at vertex indices[q]. Vertices
    // that no corner names may remain.
    std::vector<float> vertices;
    // Three a triangle. Two corners have equal indices exactly when their
    // positions are equal as the read welds them (-0 equals +0, a position
    // with a NaN equals nothing): the indices are position ids as
    // MeshEdgeMap takes them.
    std::vector<uint32_t> indices;
    // As StlModel::getFaceNormals gives them, one a triangle.
    std::vector<Float3> faceNormals;
    StlFileFacts facts;

    uint32_t vertexCount() const { return uint32_t(vertices.size() / 3); }
    uint32_t triangleCount() const { return uint32_t(indices.size() / 3); }
};

// Reads a mesh through `read`, which is handed a fresh model and reads one
// file into it (StlModel::read, StlModel::readWith, readMeshFile): the same
// parsing, messages and face normals, but the corners are welded by position
// alone, and the normals and the interleaved array are never built. The
// model is given up once read: `read` must do nothing with it but read.
// Returns what read returned; on failure mesh is untouched and errorText is
// the model's errorText(). Memory at the peak is the read's own, less the
// drawing arrays.
bool readPositionMesh(const std::function<bool(StlModel& model)>& read, PositionMesh& mesh,
                      std::string& errorText);

}  // namespace stlmesh

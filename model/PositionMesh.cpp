#include <new>
#include <stdexcept>

#include <stlmesh/MeshEdgeMap.h>
#include <stlmesh/PositionMesh.h>
#include <stlmesh/StlModel.h>

namespace stlmesh {

// A weld that keys normals too (a stream weld, another format's soup) leaves
// vertices that differ in their normals alone; their corners are numbered by
// position afterwards, in place.
bool readPositionMesh(const std::function<bool(StlModel& model)>& read, PositionMesh& mesh,
                      std::string& errorText) {
    try {
        StlModel model;
        model.readsPositionsOnly = true;
        if (!read(model)) {
            errorText = model.errorText();
            return false;
        }
        if (!model.cornersWeldedByPosition &&
            !numberCornersByPosition(model.vertexData(), model.vertexCount(), model.indices.data(),
                                     model.indices.size())) {
            throw std::bad_alloc();
        }
        mesh.vertices.swap(model.vertices);
        mesh.indices.swap(model.indices);
        mesh.faceNormals.swap(model.faceNormals);
        mesh.facts = model.facts;
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    errorText = "cannot read: out of memory";
    return false;
}

}  // namespace stlmesh

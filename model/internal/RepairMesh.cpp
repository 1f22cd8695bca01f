#include "RepairMesh.h"

#include <algorithm>
#include <new>
#include <utility>

#include "KeptTriangles.h"

namespace stlmesh {

static_assert(sizeof(Float3) == 3 * sizeof(float), "positions are handed out as floats");

void RepairMesh::flip(uint32_t triangle) {
    std::swap(corners[3 * size_t(triangle) + 1], corners[3 * size_t(triangle) + 2]);
    flipped[triangle] ^= 1;
}

void RepairMesh::keepTriangles(const std::vector<uint8_t>& keep) {
    const KeptTriangles kept(keep);
    kept.closeUp(corners, 3);
    kept.closeUp(source, 1);
    kept.closeUp(flipped, 1);
}

void RepairMesh::addTriangle(uint32_t a, uint32_t b, uint32_t c) {
    corners.insert(corners.end(), {a, b, c});
    source.push_back(kAddedFacet);
    flipped.push_back(0);
}

RepairMesh makeRepairMesh(const float* vertices, std::vector<uint32_t>&& cornerPositions) {
    RepairMesh mesh;
    const uint32_t triangleCount = uint32_t(cornerPositions.size() / 3);
    // Position ids are vertex numbers; the highest names the array's length.
    uint32_t highestId = 0;
    for (uint32_t id : cornerPositions) highestId = std::max(highestId, id);
    std::vector<uint32_t> numberOfId(triangleCount ? size_t(highestId) + 1 : 0, UINT32_MAX);
    mesh.corners = std::move(cornerPositions);
    for (size_t corner = 0; corner < mesh.corners.size(); ++corner) {
        const uint32_t id = mesh.corners[corner];
        if (numberOfId[id] == UINT32_MAX) {
            numberOfId[id] = uint32_t(mesh.positions.size());
            const float* p = vertices + 3 * size_t(id);
            mesh.positions.push_back(Float3{p[0], p[1], p[2]});
        }
        mesh.corners[corner] = numberOfId[id];
    }
    mesh.source.resize(triangleCount);
    for (uint32_t t = 0; t < triangleCount; ++t) mesh.source[t] = t;
    mesh.flipped.assign(triangleCount, 0);
    return mesh;
}

MeshEdgeMap mapEdges(const RepairMesh& mesh) {
    MeshEdgeMap map;
    // Positions are distinct, so their numbers are already position ids.
    if (!buildMeshEdgeMap(mesh.corners, map)) throw std::bad_alloc();
    return map;
}

}  // namespace stlmesh

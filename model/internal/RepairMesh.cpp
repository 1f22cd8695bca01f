/*
 * Builds and edits the triangle mesh of the repair steps, held as parallel arrays: a triangle owns
 * three entries of corners and one each of source and flipped, and the edits keep these in step.
 * makeRepairMesh gathers the positions the corners name and gives each triangle its own facet
 * number, which later edits carry along.
 */
#include "RepairMesh.h"

#include <algorithm>
#include <new>
#include <numeric>
#include <utility>

#include "ChunkedPasses.h"
#include "FirstUseNumbering.h"
#include "KeptTriangles.h"

namespace stlmesh {

static_assert(sizeof(Float3) == 3 * sizeof(float), "positions are handed out as floats");

constexpr uint32_t kItemsPerChunk = 1 << 16;

void RepairMesh::flip(uint32_t triangle) {
    // A second flip swaps the corners back and returns the mark to 0.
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
    // An added triangle has no input facet to be wound against, so its mark starts at 0.
    source.push_back(kAddedFacet);
    flipped.push_back(0);
}

RepairMesh makeRepairMesh(const float* vertices, std::vector<uint32_t>&& cornerPositions) {
    RepairMesh mesh;
    const uint32_t triangleCount = uint32_t(cornerPositions.size() / 3);
    mesh.corners = std::move(cornerPositions);
    const std::vector<uint32_t> idOfNumber = numberInOrderOfFirstUse(mesh.corners);
    mesh.positions.resize(idOfNumber.size());
    visitInChunks(uint32_t(idOfNumber.size()), kItemsPerChunk, [&](uint32_t first, uint32_t last) {
        for (uint32_t number = first; number < last; ++number) {
            // idOfNumber leads from a new number back to the input id, and id 5 starts at float 15
            // of vertices.
            const float* p = vertices + 3 * size_t(idOfNumber[number]);
            mesh.positions[number] = Float3{p[0], p[1], p[2]};
        }
    });
    mesh.source.resize(triangleCount);
    visitInChunks(triangleCount, kItemsPerChunk, [&](uint32_t first, uint32_t last) {
        std::iota(mesh.source.begin() + first, mesh.source.begin() + last, first);
    });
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

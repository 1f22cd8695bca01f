#pragma once

#include <cstdint>
#include <vector>

#include <stlmesh/Float3.h>
#include <stlmesh/MeshEdgeMap.h>

namespace stlmesh {

// The mesh the repair steps work on: distinct positions and triangles of
// position numbers, each triangle remembering the input facet it came from.
struct RepairMesh {
    static constexpr uint32_t kAddedFacet = UINT32_MAX;

    std::vector<Float3> positions;
    std::vector<uint32_t> corners;  // three position numbers per triangle
    std::vector<uint32_t> source;   // per triangle: its input facet, or kAddedFacet
    std::vector<uint8_t> flipped;   // per triangle: wound against its input facet

    uint32_t triangleCount() const { return uint32_t(source.size()); }
    Float3 corner(uint32_t triangle, int k) const {
        return positions[corners[3 * size_t(triangle) + k]];
    }

    // Reverses the winding by swapping corners 1 and 2, so corner 0 stays.
    void flip(uint32_t triangle);
    // Keeps the triangles whose keep entry is set, in their order.
    void keepTriangles(const std::vector<uint8_t>& keep);
    void addTriangle(uint32_t a, uint32_t b, uint32_t c);
};

// The mesh of an input from the position ids of its corners (see
// findCornerPositions), which become its corners: one position per id,
// numbered in order of first use. Throws std::bad_alloc.
RepairMesh makeRepairMesh(const float* vertices, std::vector<uint32_t>&& cornerPositions);

// The edge map of the mesh as it is now. Throws std::bad_alloc.
MeshEdgeMap mapEdges(const RepairMesh& mesh);

}  // namespace stlmesh

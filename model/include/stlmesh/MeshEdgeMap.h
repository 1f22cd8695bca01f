#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace stlmesh {

// The edges of a triangle mesh as the health check sees them, for the check,
// the repair and the viewer's defect view alike.
//
// Corners are joined by welded position, exactly as the read welds: equal
// floats (-0 equals +0), and a position with a NaN coordinate equals nothing.
// Use 3t + k of an edge runs from corner k of triangle t to its next corner
// (k + 1, wrapping to 0). A triangle with two corners at one position has
// collapsed to a line: its uses belong to no edge.
struct MeshEdgeMap {
    // The position id of every corner of a whole triangle: the number of the
    // lowest vertex at its position.
    std::vector<uint32_t> cornerPositions;
    // For every use, the first use of its edge (itself for the first; a use
    // of a collapsed triangle names itself too, and has no uses counted).
    std::vector<uint32_t> edgeOfUse;
    // For every triangle, the lowest-numbered triangle with the same corner
    // positions in any order and either winding (itself when none).
    std::vector<uint32_t> firstEqualTriangle;

    uint32_t useCount() const { return uint32_t(cornerPositions.size()); }
    // How many uses the edge of `use` has, counted to at most 3 (which tells
    // one, two and more apart); 0 for a use of a collapsed triangle.
    int edgeUses(uint32_t use) const { return tally[edgeOfUse[use]] & 3; }
    // How many of them run from the lower position id to the higher, also
    // counted to at most 3.
    int edgeUpwardUses(uint32_t use) const { return tally[edgeOfUse[use]] >> 2; }
    bool isFirstUse(uint32_t use) const { return edgeOfUse[use] == use && edgeUses(use) > 0; }
    uint32_t tail(uint32_t use) const { return cornerPositions[use]; }
    uint32_t head(uint32_t use) const { return cornerPositions[use % 3 == 2 ? use - 2 : use + 1]; }
    bool runsUp(uint32_t use) const { return tail(use) < head(use); }
    bool isCollapsed(uint32_t triangle) const;
    // Adds the use to the tallies of its edge (edgeOfUse[use]), as the build
    // counts each: for a map brought up to date without a build.
    void countUse(uint32_t use) {
        uint8_t& counts = tally[edgeOfUse[use]];
        const int uses = std::min((counts & 3) + 1, 3);
        const int upward = std::min((counts >> 2) + int(runsUp(use)), 3);
        counts = uint8_t(uses | upward << 2);
    }

    // At an edge's first use, two bits each: uses low, upward uses above.
    std::vector<uint8_t> tally;
};

// The position id of every corner of the first triangleCount triangles, as
// the map holds them (see buildMeshEdgeMap). Linear time; false only when
// memory runs out.
bool findCornerPositions(const float* vertices, uint32_t vertexCount, const uint32_t* indices,
                         uint32_t triangleCount, std::vector<uint32_t>& cornerPositions);

// The same ids written over the corners' vertex numbers: indices[q] becomes
// the position id of corner q, for cornerCount corners. False only when
// memory runs out, with indices untouched.
bool numberCornersByPosition(const float* vertices, uint32_t vertexCount, uint32_t* indices,
                             size_t cornerCount);

// Maps the edges of the first triangleCount triangles: vertex v is
// vertices[3v .. 3v+2], triangle t is indices[3t .. 3t+2]. Precondition:
// every index is below vertexCount. Time linear in the corners, on a few
// threads; memory about 11 bytes a corner. Returns false, with map untouched, only
// when the memory cannot be had.
bool buildMeshEdgeMap(const float* vertices, uint32_t vertexCount, const uint32_t* indices,
                      uint32_t triangleCount, MeshEdgeMap& map);

// The same map for triangles whose corners are already given as position
// ids (three per triangle, equal ids exactly where positions are equal),
// as a mesh of distinct positions has them: no weld of the positions.
bool buildMeshEdgeMap(std::vector<uint32_t> cornerPositions, MeshEdgeMap& map);

}  // namespace stlmesh

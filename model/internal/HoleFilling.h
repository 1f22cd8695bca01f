#pragma once

#include <cstdint>
#include <vector>

#include <stlmesh/MeshEdgeMap.h>

#include "RepairMesh.h"

namespace stlmesh {

// Loops longer than this are left open whatever the caller allows: a fill
// takes memory quadratic and time cubic in the loop's length.
constexpr uint32_t kMostHoleEdges = 1000;

struct HoleFillCounts {
    uint32_t filled = 0;
    uint32_t facetsAdded = 0;
    uint32_t tooLarge = 0;
    uint32_t notLoops = 0;
    uint32_t unfillable = 0;
};

// Finds the holes of the mesh, its loops of boundary edges (edges of one
// use), and closes each of at most maxHoleEdges edges (see triangulateLoop),
// appending the new facets. The map is the mesh's before `flip` was applied
// to it: a boundary edge runs the other way when its facet was flipped.
// Where several boundary edges leave one corner, the loops are split there
// into simple ones. Throws std::bad_alloc.
HoleFillCounts fillHoles(RepairMesh& mesh, const MeshEdgeMap& map, const std::vector<uint8_t>& flip,
                         uint32_t maxHoleEdges);

}  // namespace stlmesh

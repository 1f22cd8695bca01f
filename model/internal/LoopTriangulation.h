#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <stlmesh/Float3.h>

namespace stlmesh {

// Closes a hole: triangulates a loop of corners so that the new facets
// follow the surface around it, by dynamic programming over the loop
// (Liepa's hole filling). Of all triangulations whose facets use only loop
// corners, the one whose largest angle between neighbouring facets' normals
// is least (angles within 1e-4 radians counting as equal), and of those the
// one of least area. The facets across the loop's edges count as
// neighbours, so a fill that folds back over the surface, or a facet turned
// the wrong way in a non-convex or saddle-shaped loop, loses to one that
// does not; a zero-area facet counts as folded. Time cubic and memory
// quadratic in the loop's length.
//
// corners[i] is loop corner i; the loop runs 0, 1, ..., n-1 and back to 0,
// and new facets run along each loop edge the same way. outsideNormals[i] is
// the unit normal of the facet across the edge from corner i to corner i+1
// (the zero vector when it has none). mayJoin(i, j), for corners that are not
// neighbours on the loop, tells whether the fill may add the edge between
// them (false where the mesh already has it).
struct LoopTriangulation {
    // Facets as loop corner numbers, each wound as the loop runs.
    std::vector<std::array<uint32_t, 3>> facets;
};

// False when the loop has fewer than 3 corners or every triangulation needs
// an edge mayJoin refuses. Throws std::bad_alloc.
bool triangulateLoop(const std::vector<Float3>& corners, const std::vector<Float3>& outsideNormals,
                     const std::function<bool(uint32_t, uint32_t)>& mayJoin,
                     LoopTriangulation& result);

}  // namespace stlmesh

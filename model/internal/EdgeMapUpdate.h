#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <stlmesh/MeshEdgeMap.h>

namespace stlmesh {

// The edge map brought up to date with a change the repair made to its
// mesh: each gives the map that a build of the changed mesh would give, in
// time linear in the mesh and without the build's sorts (the map's corner
// positions are the mesh's corners). All throw std::bad_alloc, which leaves
// the map unusable.

// After the mesh kept the triangles whose keep entry is set, in their order.
void keepMappedTriangles(MeshEdgeMap& map, const std::vector<uint8_t>& keep);

// After the triangles whose flip entry is set were reversed by swapping
// their corners 1 and 2.
void flipMappedTriangles(MeshEdgeMap& map, const std::vector<uint8_t>& flip);

// After triangles were added at the end of the mesh: corners are the
// position ids of all its triangles now, those of the map's first and as
// they were.
void mapAddedTriangles(MeshEdgeMap& map, const std::vector<uint32_t>& corners);

// The uses, in order, of the edges of three or more uses (whose tallies may
// be cut at 3) for which wanted(first use of the edge) holds; on a few
// threads, so wanted must be safe to call from several at once.
std::vector<uint32_t> usesOfCrowdedEdges(const MeshEdgeMap& map,
                                         const std::function<bool(uint32_t edge)>& wanted);

}  // namespace stlmesh

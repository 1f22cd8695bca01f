#pragma once

#include <cstdint>

#include <stlmesh/MeshEdgeMap.h>

#include "RepairMesh.h"

namespace stlmesh {

// The repair's removals, each on a mesh and its current edge map (the map's
// triangles are the mesh's), which they keep up to date. All throw
// std::bad_alloc.

// Degenerate facets and exact duplicates, both found on the one map: facets
// with two corners at one position or a corner that is not finite, always;
// facets of zero area and facets with the corner positions of an earlier
// one (in any order) only where no edge of two or more facets is left with
// one. Returns whether it removed any.
bool removeDegenerateAndDuplicateFacets(RepairMesh& mesh, MeshEdgeMap& map,
                                        uint32_t& degenerateRemoved, uint32_t& duplicatesRemoved);

// Components joined through shared edges (of any number of uses) that have
// fewer than minimumFacets facets; componentsRemoved counts them. Returns
// how many facets it removed.
uint32_t removeSmallComponents(RepairMesh& mesh, MeshEdgeMap& map, uint32_t minimumFacets,
                               uint32_t& componentsRemoved);

}  // namespace stlmesh

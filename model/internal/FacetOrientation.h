#pragma once

#include <cstdint>
#include <vector>

#include <stlmesh/MeshEdgeMap.h>

#include "RepairMesh.h"

namespace stlmesh {

// Components of facets joined through manifold edges (edges of exactly two
// uses), listed component by component, each in the order a flood from its
// lowest facet reaches them.
struct FacetComponents {
    std::vector<uint32_t> facets;  // every facet, grouped by component
    std::vector<uint32_t> start;   // component c is facets[start[c] .. start[c+1])
    std::vector<uint8_t> closed;   // every edge manifold, and every edge agreeing

    uint32_t count() const { return uint32_t(start.size() - 1); }
};

// Turns facets so that neighbours across every manifold edge run along it in
// opposite directions, keeping in each component the side most of its facets
// had (the lowest facet's on a tie). flip[t] tells whether facet t is to be
// reversed against its winding in the map; the mesh is not touched. An edge
// no choice can make agree (a one-sided surface) is counted in
// unorientableEdges and leaves its component not closed.
struct Orientation {
    FacetComponents components;
    std::vector<uint8_t> flip;
    uint32_t unorientableEdges = 0;
    // The links the flood follows: kept, with the rest, so that orienting
    // the mesh again after a change reuses their memory.
    std::vector<uint32_t> neighbours;
};
// Fills orientation anew, reusing its memory. Throws std::bad_alloc.
void orientConsistently(const MeshEdgeMap& map, Orientation& orientation);

// Reverses the facets the orientation flips.
void applyFlips(RepairMesh& mesh, const std::vector<uint8_t>& flip);

// Turns inside out each closed component of negative signed volume that no
// other closed component encloses; the mesh must be wound as the components
// were found (their flips applied). The enclosure tests are bounded (about
// 2^28 box tests and facets in all), so countless inside-out parts cost
// linear time: parts past the bound count as enclosed by none. Returns how
// many it turned.
uint32_t turnClosedComponentsOutward(RepairMesh& mesh, const FacetComponents& components);

}  // namespace stlmesh

#pragma once

#include <cstdint>
#include <vector>

#include <stlmesh/Float3.h>

namespace stlmesh {

class StlModel;

// Where a mesh is broken, as lines and facets to draw over it: the edges
// and facets behind the counts of MeshHealth, found on the same edge map.
struct MeshDefects {
    // Two ends per edge: edges of one facet, where the surface is open.
    std::vector<Float3> openEdges;
    // Two ends per edge: edges of three or more facets.
    std::vector<Float3> nonManifoldEdges;
    // Three corners per facet: facets wound against the side most of their
    // part (facets joined through edges of two facets) faces, those the
    // repair would turn to agree with their neighbours.
    std::vector<Float3> misorientedFacets;

    uint32_t openEdgeCount() const { return uint32_t(openEdges.size() / 2); }
    uint32_t nonManifoldEdgeCount() const { return uint32_t(nonManifoldEdges.size() / 2); }
    uint32_t misorientedFacetCount() const { return uint32_t(misorientedFacets.size() / 3); }
};

// The defects of the model's whole triangles. Time linear in the facets;
// returns false, with defects untouched, only when memory runs out.
bool findMeshDefects(const StlModel& model, MeshDefects& defects);

}  // namespace stlmesh

#pragma once

#include <cstdint>
#include <vector>

#include <stlmesh/FacetColor.h>

#include "MeshSource.h"

namespace stlmesh {
class StlModel;
}

// A model whose facets have colours (StlModel::facetColors) laid out to be
// drawn with them: each triangle's three corners apart, with the triangle's
// colour, since the weld shares a corner between facets of different
// colours. About 40 bytes a triangle, made only for a model with colours.
class FacetColorMesh {
public:
    // Rebuilds from the model's whole triangles; triangle t takes facet t's
    // colour, drawn opaque. A facet without a colour of its own, and a
    // triangle beyond the colours, takes `plain`. Empty when the model has
    // no colours.
    void build(const stlmesh::StlModel& model, const stlmesh::FacetColor& plain);
    void clear();
    bool empty() const { return indices.empty(); }

    // Client arrays with colours; valid until the next build or clear.
    MeshSource source() const;

private:
    std::vector<float> interleaved;  // position and normal per corner
    std::vector<stlmesh::FacetColor> colors;
    std::vector<uint32_t> indices;
};

/*
 * Unfolds a model's shared corners into separate ones, each carrying its facet's colour. build
 * fills three vectors in step, one vertex at a time, and source hands out pointers into them.
 */
#include "FacetColorMesh.h"

#include <stlmesh/StlModel.h>

using stlmesh::FacetColor;
using stlmesh::StlModel;

void FacetColorMesh::clear() {
    // Swapping with a temporary releases the memory, which vector::clear would keep.
    std::vector<float>().swap(interleaved);
    std::vector<FacetColor>().swap(colors);
    std::vector<uint32_t>().swap(indices);
}

void FacetColorMesh::build(const StlModel& model, const FacetColor& plain) {
    clear();
    const std::vector<FacetColor>& facetColors = model.facetColors();
    if (facetColors.empty()) return;
    const uint32_t triangles = model.triangleCount();
    interleaved.reserve(size_t(triangles) * 18);
    colors.reserve(size_t(triangles) * 3);
    indices.reserve(size_t(triangles) * 3);
    for (uint32_t t = 0; t < triangles; ++t) {
        // Alpha 0 marks a facet without a colour; the size test must come first to keep the index
        // in range.
        FacetColor color = t < facetColors.size() && facetColors[t].a != 0 ? facetColors[t] : plain;
        color.a = 255;
        for (uint32_t corner = 0; corner < 3; ++corner) {
            const size_t vertex = model.indexData()[3 * t + corner];
            const float* position = model.vertexData() + 3 * vertex;
            const float* normal = model.normalData() + 3 * vertex;
            interleaved.insert(interleaved.end(), position, position + 3);
            interleaved.insert(interleaved.end(), normal, normal + 3);
            colors.push_back(color);
            indices.push_back(uint32_t(indices.size()));
        }
    }
}

MeshSource FacetColorMesh::source() const {
    const float* vertex = interleaved.data();
    MeshSource mesh{0,
                    0,
                    vertex,
                    vertex + 3,
                    GLsizei(6 * sizeof(float)),
                    indices.data(),
                    GLsizei(indices.size())};
    // drawMesh reads these with stride 0 as four bytes per vertex, so FacetColor must stay exactly
    // its four colour bytes.
    mesh.colors = colors.data();
    return mesh;
}

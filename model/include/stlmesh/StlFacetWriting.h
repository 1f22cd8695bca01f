#pragma once

#include <cstdint>
#include <string>

#include <stlmesh/Float3.h>
#include <stlmesh/StlModel.h>

namespace stlmesh {

// An indexed mesh whose facets carry normals of their own, to be written as
// it is held, without building a model for it. Nothing is owned; the arrays
// must outlive the write.
struct StlFacetArrays {
    const Float3* positions = nullptr;
    // Triangle t is indices[3t .. 3t+2], each naming a position.
    const uint32_t* indices = nullptr;
    // The normal written for facet t.
    const Float3* facetNormals = nullptr;
    uint32_t facetCount = 0;
};

// Writes the facets through the same writers as StlModel::save, with the
// same options, encodings and atomic replacement of the target: facet t with
// facetNormals[t], as a model's save writes a triangle with the normal of its
// first corner. No facet colours. Returns false on the failures save reports,
// with errorText set to its line for people (StlModel::errorText()); the
// text is not touched on success.
bool saveStlFacets(const char* path, const StlFacetArrays& facets, const StlWriteOptions& options,
                   std::string& errorText);

}  // namespace stlmesh

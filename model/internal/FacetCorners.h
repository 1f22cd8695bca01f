#pragma once

#include <cstdint>

#include <stlmesh/Float3.h>

#include "WeldKey.h"

namespace stlmesh {

// The corners of a compact soup, for CornerWelder: corner q has the three
// floats at positions[3q] and the normal of its facet,
// faceNormals[cornerFacets[q]]. The arrays must hold every corner and facet
// asked for and outlive the view.
class FacetCorners {
public:
    using Key = WeldKey<6>;

    FacetCorners(const float* positionArray, const uint32_t* cornerFacetArray,
                 const Float3* faceNormalArray)
        : positions(positionArray), cornerFacets(cornerFacetArray), faceNormals(faceNormalArray) {}

    Float3 position(uint32_t corner) const {
        const float* p = positions + 3 * size_t(corner);
        return Float3{p[0], p[1], p[2]};
    }
    Float3 normal(uint32_t corner) const { return faceNormals[cornerFacets[corner]]; }

    bool key(uint32_t corner, Key& key) const {
        const Float3 p = position(corner);
        const Float3 n = normal(corner);
        const float values[6] = {p.x, p.y, p.z, n.x, n.y, n.z};
        return key.set(values);
    }

private:
    const float* positions;
    const uint32_t* cornerFacets;
    const Float3* faceNormals;
};

}  // namespace stlmesh

#pragma once

#include <cstdint>

#include <stlmesh/Float3.h>
#include <stlmesh/TriangleSoup.h>

#include "WeldKey.h"

namespace stlmesh {

// The corners of a TriangleSoup, for CornerWelder: corner q has the point
// that cornerPoints[q] names and the normal that cornerNormals[q] names.
// Corners weld by exact position and normal, as an STL file's do. The soup
// must outlive the view and hold only valid indices.
class SoupPointCorners {
public:
    using Key = WeldKey<6>;

    explicit SoupPointCorners(const TriangleSoup& source) : soup(source) {}

    Float3 position(uint32_t corner) const { return soup.points[soup.cornerPoints[corner]]; }
    Float3 normal(uint32_t corner) const { return soup.normals[soup.cornerNormals[corner]]; }

    bool key(uint32_t corner, Key& key) const {
        const Float3 p = position(corner);
        const Float3 n = normal(corner);
        const float values[6] = {p.x, p.y, p.z, n.x, n.y, n.z};
        return key.set(values);
    }

private:
    const TriangleSoup& soup;
};

}  // namespace stlmesh

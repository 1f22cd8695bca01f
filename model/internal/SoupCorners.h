#pragma once

#include <cstdint>

#include <stlmesh/Float3.h>

#include "WeldKey.h"

namespace stlmesh {

// The corners of a collected soup, for CornerWelder: corner q has position
// positions[q] and normal normals[q]. Corners weld by position alone (the
// smoothing build groups the corners at each position this way). Both arrays
// must hold every corner asked for and outlive the view.
class SoupCorners {
public:
    using Key = WeldKey<3>;

    SoupCorners(const Float3* positionArray, const Float3* normalArray)
        : positions(positionArray), normals(normalArray) {}

    Float3 position(uint32_t corner) const { return positions[corner]; }
    Float3 normal(uint32_t corner) const { return normals[corner]; }

    bool key(uint32_t corner, Key& key) const {
        const Float3& p = positions[corner];
        const float values[3] = {p.x, p.y, p.z};
        return key.set(values);
    }

private:
    const Float3* positions;
    const Float3* normals;
};

}  // namespace stlmesh

#pragma once

#include <cstdint>

#include <stlmesh/Float3.h>

#include "WeldKey.h"

namespace stlmesh {

// Any corners view of CornerWelder (RecordCorners, FacetCorners,
// SoupPointCorners), keyed by position alone: corners at equal positions weld
// whatever their normals, so each vertex stands for one position. The view
// it wraps must outlive this one.
template <class Corners>
class PositionKeyedCorners {
public:
    using Key = WeldKey<3>;

    explicit PositionKeyedCorners(const Corners& cornerView) : corners(cornerView) {}

    Float3 position(uint32_t corner) const { return corners.position(corner); }
    Float3 normal(uint32_t corner) const { return corners.normal(corner); }

    bool key(uint32_t corner, Key& key) const {
        const Float3 p = corners.position(corner);
        const float values[3] = {p.x, p.y, p.z};
        return key.set(values);
    }

private:
    const Corners& corners;
};

}  // namespace stlmesh

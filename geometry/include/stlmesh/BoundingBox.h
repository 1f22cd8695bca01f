#pragma once

#include <string>

#include <stlmesh/Double3.h>

namespace stlmesh {

// Axis-aligned box, stored with each axis's minimum and maximum side by side.
struct BoundingBox {
    float minX = 0.0f;
    float maxX = 0.0f;
    float minY = 0.0f;
    float maxY = 0.0f;
    float minZ = 0.0f;
    float maxZ = 0.0f;

    // "(minX, minY, minZ) - (maxX, maxY, maxZ)" in fixed notation with three
    // decimals: all minima first, then all maxima.
    std::string toText() const;

    // True when some axis has its minimum above its maximum, as a box that
    // met no finite coordinate keeps its start values (FLT_MAX, -FLT_MAX).
    bool isEmpty() const;
    // The midpoint of each axis, exact in double (the sum of two floats
    // cannot overflow there); 0 on an axis that is empty.
    Double3 center() const;
    // Half the length of the diagonal, in double with one rounding of each
    // step: finite for every box of finite floats, the empty box included.
    double halfDiagonal() const;
};

}  // namespace stlmesh

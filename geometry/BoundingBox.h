#pragma once

#include <string>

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
};

#pragma once

#include <cmath>

#include "Float3.h"

// Vector arithmetic on Float3 in single precision, in a fixed order of
// operations so that results are the same bits on every build.

inline float dot(const Float3& a, const Float3& b) {
    return (a.x * b.x + a.y * b.y) + a.z * b.z;
}

inline Float3 add(const Float3& a, const Float3& b) {
    return Float3{a.x + b.x, a.y + b.y, a.z + b.z};
}

// Scaled with one reciprocal square root. A vector whose squared length is
// zero (all-zero normals, normals that cancel, or squares that underflow) has
// no direction: it is returned unchanged instead of becoming 0 * inf = NaN.
inline Float3 scaledToUnitLength(const Float3& v) {
    const float lengthSquared = dot(v, v);
    if (lengthSquared == 0.0f) return v;
    const float scale = 1.0f / std::sqrt(lengthSquared);
    return Float3{v.x * scale, v.y * scale, v.z * scale};
}

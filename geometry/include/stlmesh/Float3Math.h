#pragma once

#include <cmath>

#include <stlmesh/Float3.h>

namespace stlmesh {

// Vector arithmetic on Float3 in single precision, in a fixed order of
// operations so that results are the same bits on every build.

inline float dot(const Float3& a, const Float3& b) {
    return (a.x * b.x + a.y * b.y) + a.z * b.z;
}

inline Float3 add(const Float3& a, const Float3& b) {
    return Float3{a.x + b.x, a.y + b.y, a.z + b.z};
}

inline Float3 subtract(const Float3& a, const Float3& b) {
    return Float3{a.x - b.x, a.y - b.y, a.z - b.z};
}

// a x b, each product rounded to single precision before the difference.
// Products commute exactly, so callers choose only the operand order of the
// cross product itself (a x b = -(b x a), bit for bit).
inline Float3 cross(const Float3& a, const Float3& b) {
    return Float3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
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

// The unit normal of computeFaceNormal with every step in double, where no
// cross product of finite floats overflows or underflows; rounded once to
// float. The zero vector for a degenerate triangle.
Float3 computeFaceNormalInDouble(const Float3& p, const Float3& q, const Float3& r);

// Unit normal of the triangle (p, q, r) by the right-hand rule, (q - p) x
// (r - p) scaled with one reciprocal square root. A degenerate triangle has
// no direction: the zero vector, +0 in every component. Where the single
// precision squares overflow (corners beyond about 1e19 apart) or underflow
// (corners within about 1e-19), the normal is taken in double instead, so
// finite corners never give an infinite or NaN normal.
inline Float3 computeFaceNormal(const Float3& p, const Float3& q, const Float3& r) {
    const Float3 n = cross(subtract(q, p), subtract(r, p));
    const float lengthSquared = dot(n, n);
    if (lengthSquared == 0.0f || !std::isfinite(lengthSquared)) {
        return computeFaceNormalInDouble(p, q, r);
    }
    const float scale = 1.0f / std::sqrt(lengthSquared);
    return Float3{n.x * scale, n.y * scale, n.z * scale};
}

}  // namespace stlmesh

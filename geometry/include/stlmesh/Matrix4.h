#pragma once

#include <stlmesh/Float3.h>

namespace stlmesh {

// 4x4 single-precision matrix in column-major order: elements 0-3 are the
// first column, 12, 13 and 14 hold the translation. The bottom row
// (elements 3, 7, 11, 15) is never read: there is no projective divide.
struct Matrix4 {
    float m[16];

    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }
};

// m applied to the point p, each component formed in single precision in a
// fixed order: ((m0 x + m4 y) + m8 z) + m12 for x, and likewise for y and z.
inline Float3 transformPoint(const Matrix4& m, const Float3& p) {
    return Float3{((m[0] * p.x + m[4] * p.y) + m[8] * p.z) + m[12],
                  ((m[1] * p.x + m[5] * p.y) + m[9] * p.z) + m[13],
                  ((m[2] * p.x + m[6] * p.y) + m[10] * p.z) + m[14]};
}

}  // namespace stlmesh

#pragma once

// 4x4 single-precision matrix in column-major order: elements 0-3 are the
// first column, 12, 13 and 14 hold the translation. The bottom row
// (elements 3, 7, 11, 15) is never read: there is no projective divide.
struct Matrix4 {
    float m[16];

    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }
};

#pragma once

#include <cmath>

namespace stlmesh {

// Three single-precision floats stored contiguously, so an array of Float3 is
// an array of floats, three per element.
struct Float3 {
    float x;
    float y;
    float z;
};

static_assert(sizeof(Float3) == 3 * sizeof(float), "Float3 must be three packed floats");

// Component-wise single-precision equality: -0 equals +0, a NaN component
// equals nothing (so a Float3 holding a NaN is not even equal to itself).
inline bool operator==(const Float3& a, const Float3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

inline bool operator!=(const Float3& a, const Float3& b) {
    return !(a == b);
}

inline bool hasNaN(const Float3& v) {
    return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}

// Order by x, then y, then z, each by exact single-precision comparison.
// Plain `<` on floats is not a strict weak order once NaN appears (NaN would
// be "equivalent" to every number), which breaks ordered containers. Here
// every NaN sorts after every number and all NaNs are equivalent to each
// other; for inputs without NaN the order is exactly the plain comparison.
struct Float3Less {
    static bool less(float a, float b) {
        if (std::isnan(a)) return false;
        if (std::isnan(b)) return true;
        return a < b;
    }
    bool operator()(const Float3& a, const Float3& b) const {
        if (less(a.x, b.x)) return true;
        if (less(b.x, a.x)) return false;
        if (less(a.y, b.y)) return true;
        if (less(b.y, a.y)) return false;
        return less(a.z, b.z);
    }
};

}  // namespace stlmesh

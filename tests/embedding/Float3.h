#pragma once

// The embedding project's own point type, in the global namespace, where a
// library that leaked its names would collide with it.
struct Float3 {
    double x, y, z;
};

double lengthSquared(const Float3& v);

/*
 * Sums the squares of a vector's components, taking no root.
 */
#include "Float3.h"

double lengthSquared(const Float3& v) {
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

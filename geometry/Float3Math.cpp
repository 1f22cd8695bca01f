/*
 * Computes a triangle's unit normal in double, as the fallback computeFaceNormal takes when its
 * single-precision squared length is zero or not finite.
 */
#include <stlmesh/Float3Math.h>

namespace stlmesh {

Float3 computeFaceNormalInDouble(const Float3& p, const Float3& q, const Float3& r) {
    // Widening the first operand makes the whole subtraction run in double.
    const double ux = double(q.x) - p.x, uy = double(q.y) - p.y, uz = double(q.z) - p.z;
    const double vx = double(r.x) - p.x, vy = double(r.y) - p.y, vz = double(r.z) - p.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt((nx * nx + ny * ny) + nz * nz);
    if (length == 0.0) return Float3{0.0f, 0.0f, 0.0f};
    return Float3{float(nx / length), float(ny / length), float(nz / length)};
}

}  // namespace stlmesh

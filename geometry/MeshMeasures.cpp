#include "MeshMeasures.h"

#include <cmath>

namespace {

constexpr double kOneSixth = 0.16666666666666666;

// Number of indices that form whole triangles; never more than indexCount.
int32_t wholeTriangleIndexCount(int32_t indexCount) {
    return indexCount - indexCount % 3;
}

using TriangleMeasure = double (*)(const Float3& p, const Float3& q, const Float3& r);

// The measure summed over the whole triangles in index order; 0 when there is
// none.
double sumOverTriangles(const Float3* positions, const uint32_t* indices, int32_t indexCount,
                        TriangleMeasure measure) {
    double sum = 0.0;
    const int32_t end = wholeTriangleIndexCount(indexCount);
    for (int32_t i = 0; i < end; i += 3) {
        sum += measure(positions[indices[i]], positions[indices[i + 1]], positions[indices[i + 2]]);
    }
    return sum;
}

}  // namespace

double parallelogramArea(const Float3& p, const Float3& q, const Float3& r) {
    const float ux = q.x - p.x, uy = q.y - p.y, uz = q.z - p.z;
    const float vx = r.x - p.x, vy = r.y - p.y, vz = r.z - p.z;
    const float nx = uy * vz - uz * vy;
    const float ny = uz * vx - vz * ux;
    const float nz = ux * vy - uy * vx;
    const double dx = nx, dy = ny, dz = nz;
    return std::sqrt((dx * dx + dy * dy) + dz * dz);
}

double triangleArea(const Float3& p, const Float3& q, const Float3& r) {
    return parallelogramArea(p, q, r) * 0.5;
}

double tripleProduct(const Float3& p, const Float3& q, const Float3& r) {
    const float m1 = q.y * r.z - r.y * q.z;
    const float m2 = r.z * p.y - r.y * p.z;
    const float m3 = q.z * p.y - q.y * p.z;
    return (double(m1) * double(p.x) - double(m2) * double(q.x)) + double(m3) * double(r.x);
}

double signedTetraVolume(const Float3& p, const Float3& q, const Float3& r) {
    return tripleProduct(p, q, r) * kOneSixth;
}

double computeSurfaceArea(const Float3* positions, const uint32_t* indices, int32_t indexCount) {
    return sumOverTriangles(positions, indices, indexCount, parallelogramArea) * 0.5;
}

double computeVolume(const Float3* positions, const uint32_t* indices, int32_t indexCount) {
    return sumOverTriangles(positions, indices, indexCount, tripleProduct) * kOneSixth;
}

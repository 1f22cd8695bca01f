#include "MeshMeasures.h"

#include <cmath>
#include <cstddef>

#include "Float3Math.h"

namespace {

constexpr double kOneSixth = 0.16666666666666666;

// Number of indices that form whole triangles; never more than indexCount.
uint32_t wholeTriangleIndexCount(uint32_t indexCount) {
    return indexCount - indexCount % 3;
}

Float3 positionOf(const float* positions, uint32_t vertex) {
    const float* p = positions + std::size_t(vertex) * 3;
    return Float3{p[0], p[1], p[2]};
}

using TriangleMeasure = double (*)(const Float3& p, const Float3& q, const Float3& r);

// The measure summed over the whole triangles in index order; 0 when there is
// none.
double sumOverTriangles(const float* positions, const uint32_t* indices, uint32_t indexCount,
                        TriangleMeasure measure) {
    double sum = 0.0;
    const uint32_t end = wholeTriangleIndexCount(indexCount);
    for (uint32_t i = 0; i < end; i += 3) {
        sum += measure(positionOf(positions, indices[i]), positionOf(positions, indices[i + 1]),
                       positionOf(positions, indices[i + 2]));
    }
    return sum;
}

}  // namespace

double parallelogramArea(const Float3& p, const Float3& q, const Float3& r) {
    const Float3 n = cross(subtract(q, p), subtract(r, p));
    const double dx = n.x, dy = n.y, dz = n.z;
    return std::sqrt((dx * dx + dy * dy) + dz * dz);
}

double triangleArea(const Float3& p, const Float3& q, const Float3& r) {
    return parallelogramArea(p, q, r) * 0.5;
}

// Expanded along the x column: the three minors are the x components of
// q x r, p x r and p x q, formed in single precision.
double tripleProduct(const Float3& p, const Float3& q, const Float3& r) {
    const float m1 = cross(q, r).x;
    const float m2 = cross(p, r).x;
    const float m3 = cross(p, q).x;
    return (double(m1) * double(p.x) - double(m2) * double(q.x)) + double(m3) * double(r.x);
}

double signedTetraVolume(const Float3& p, const Float3& q, const Float3& r) {
    return tripleProduct(p, q, r) * kOneSixth;
}

double computeSurfaceArea(const float* positions, const uint32_t* indices, uint32_t indexCount) {
    return sumOverTriangles(positions, indices, indexCount, parallelogramArea) * 0.5;
}

double computeVolume(const float* positions, const uint32_t* indices, uint32_t indexCount) {
    return sumOverTriangles(positions, indices, indexCount, tripleProduct) * kOneSixth;
}

/*
 * Measures the area and signed volume of indexed triangles, and of single ones given by their
 * corners. Corners are widened to double first, then go through shared helpers for the cross
 * product and the determinant. The mesh loops add up unscaled values and apply the factor of a
 * half or a sixth once, after the last triangle. The volume without a reference first finds a box
 * centre, then calls the form that takes one.
 */
#include <cfloat>
#include <cmath>
#include <cstddef>

#include <stlmesh/BoundingBox.h>
#include <stlmesh/MeshMeasures.h>

namespace stlmesh {

namespace {

constexpr double kOneSixth = 0.16666666666666666;

// Number of indices that form whole triangles; never more than indexCount.
uint32_t wholeTriangleIndexCount(uint32_t indexCount) {
    // Seven indices give 6, two give 0.
    return indexCount - indexCount % 3;
}

void includeInRange(float value, float& minimum, float& maximum) {
    // An infinite coordinate would otherwise move the box centre to infinity and spoil the
    // difference for every corner.
    if (!std::isfinite(value)) return;
    // Both tests must run: starting from an inverted range, the first value has to become the
    // minimum and the maximum.
    if (minimum > value) minimum = value;
    if (value > maximum) maximum = value;
}

Double3 widened(const Float3& p) {
    return Double3{p.x, p.y, p.z};
}

Double3 positionOf(const float* positions, uint32_t vertex) {
    // Widened before multiplying, since three times a vertex number above 1431655765 would wrap in
    // 32 bits.
    const float* p = positions + std::size_t(vertex) * 3;
    return Double3{p[0], p[1], p[2]};
}

Double3 difference(const Double3& a, const Double3& b) {
    return Double3{a.x - b.x, a.y - b.y, a.z - b.z};
}

Double3 crossProduct(const Double3& a, const Double3& b) {
    return Double3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double length(const Double3& v) {
    return std::sqrt((v.x * v.x + v.y * v.y) + v.z * v.z);
}

double parallelogramAreaOf(const Double3& p, const Double3& q, const Double3& r) {
    return length(crossProduct(difference(q, p), difference(r, p)));
}

// Expanded along the x column.
double determinantOf(const Double3& p, const Double3& q, const Double3& r) {
    // The unit vectors along x, y and z as p, q and r give m1 = 1, m2 = m3 = 0 and a determinant
    // of 1; swapping two corners flips the sign.
    const double m1 = q.y * r.z - r.y * q.z;
    const double m2 = r.z * p.y - r.y * p.z;
    const double m3 = q.z * p.y - q.y * p.z;
    return (m1 * p.x - m2 * q.x) + m3 * r.x;
}

}  // namespace

double parallelogramArea(const Float3& p, const Float3& q, const Float3& r) {
    return parallelogramAreaOf(widened(p), widened(q), widened(r));
}

double triangleArea(const Float3& p, const Float3& q, const Float3& r) {
    return parallelogramArea(p, q, r) * 0.5;
}

double tripleProduct(const Float3& p, const Float3& q, const Float3& r) {
    return determinantOf(widened(p), widened(q), widened(r));
}

double signedTetraVolume(const Float3& p, const Float3& q, const Float3& r) {
    return tripleProduct(p, q, r) * kOneSixth;
}

double computeSurfaceArea(const float* positions, const uint32_t* indices, uint32_t indexCount) {
    double sum = 0.0;
    const uint32_t end = wholeTriangleIndexCount(indexCount);
    for (uint32_t i = 0; i < end; i += 3) {
        sum += parallelogramAreaOf(positionOf(positions, indices[i]),
                                   positionOf(positions, indices[i + 1]),
                                   positionOf(positions, indices[i + 2]));
    }
    // A triangle with legs 3 and 4 added 12 to the sum and counts as 6 here.
    return sum * 0.5;
}

double computeVolume(const float* positions, const uint32_t* indices, uint32_t indexCount,
                     const Double3& reference) {
    double sum = 0.0;
    const uint32_t end = wholeTriangleIndexCount(indexCount);
    for (uint32_t i = 0; i < end; i += 3) {
        sum += determinantOf(difference(positionOf(positions, indices[i]), reference),
                             difference(positionOf(positions, indices[i + 1]), reference),
                             difference(positionOf(positions, indices[i + 2]), reference));
    }
    return sum * kOneSixth;
}

// The box centre of the corners' finite coordinates, each axis on its own,
// as StlModel's box is taken.
double computeVolume(const float* positions, const uint32_t* indices, uint32_t indexCount) {
    // Starts inverted, in the member order minX, maxX, minY and so on; an axis that meets no
    // finite value stays so and gets centre 0.
    BoundingBox box{FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX};
    const uint32_t end = wholeTriangleIndexCount(indexCount);
    // Walks the corners, not the vertex array, so vertices that no whole triangle uses do not
    // shift the centre.
    for (uint32_t i = 0; i < end; ++i) {
        const float* p = positions + std::size_t(indices[i]) * 3;
        includeInRange(p[0], box.minX, box.maxX);
        includeInRange(p[1], box.minY, box.maxY);
        includeInRange(p[2], box.minZ, box.maxZ);
    }
    return computeVolume(positions, indices, indexCount, box.center());
}

}  // namespace stlmesh

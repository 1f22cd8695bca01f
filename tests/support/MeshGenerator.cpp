/*
 * Builds triangle soups in two ways: a torus computed from angles, and random triangles drawn from
 * two value pools. The torus path computes its grid points first, then cuts each quad into two
 * facets whose normals come from the corners and are rounded. The random path fills its pools from
 * one seeded generator and then draws the facets from the same generator, so the order of draws is
 * part of the result: adding, removing or swapping one changes what follows.
 */
#include "MeshGenerator.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using stlmesh::Float3;

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kMajorRadius = 10.0;
constexpr double kMinorRadius = 3.0;
constexpr double kNormalGrid = 64.0;

// The modulo sends ring == rings back to angle 0, so the closing seam gets the same bits as the
// start, where the sine of a rounded two pi would not be exactly 0.
Float3 torusPoint(uint32_t ring, uint32_t segment, uint32_t rings, uint32_t segments) {
    const double theta = kTwoPi * (ring % rings) / rings;
    const double phi = kTwoPi * (segment % segments) / segments;
    const double distance = kMajorRadius + kMinorRadius * std::cos(phi);
    return Float3{float(distance * std::cos(theta)), float(distance * std::sin(theta)),
                  float(kMinorRadius * std::sin(phi))};
}

float quantised(double component) {
    // The grid is a power of two, so each step of 1/64 is exact in float: 0.7071 becomes 45 / 64 =
    // 0.703125. A small negative component rounds to -0.
    return float(std::round(component * kNormalGrid) / kNormalGrid);
}

Float3 quantisedNormal(const Float3& p, const Float3& q, const Float3& r) {
    const double ux = double(q.x) - p.x, uy = double(q.y) - p.y, uz = double(q.z) - p.z;
    const double vx = double(r.x) - p.x, vy = double(r.y) - p.y, vz = double(r.z) - p.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    // Corners on one line or in one point have no normal; the early return avoids a division by
    // zero, which would give NaNs.
    if (length == 0) return Float3{0, 0, 0};
    return Float3{quantised(nx / length), quantised(ny / length), quantised(nz / length)};
}

Facet facet(const Float3& p, const Float3& q, const Float3& r) {
    return Facet{quantisedNormal(p, q, r), {p, q, r}};
}

float floatFromBits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Values that weld differently from how they look: zeros of both signs, NaNs
// of both signs and several payloads, infinities.
float specialValue(std::mt19937_64& random) {
    static const uint32_t bits[] = {0x00000000u, 0x80000000u, 0x7FC00000u, 0xFFC00000u,
                                    0x7FC00001u, 0x7F800001u, 0x7F800000u, 0xFF800000u};
    return floatFromBits(bits[random() % (sizeof bits / sizeof bits[0])]);
}

// Half from a handful of values, so that different pool entries still share
// components and whole positions, half from a wide range.
float poolValue(std::mt19937_64& random) {
    // Gives -1, -0.5, 0, 0.5 or 1. The cast to int comes before the subtraction because the
    // remainder is unsigned and would wrap below zero.
    if (random() % 2 == 0) return float(int(random() % 5) - 2) * 0.5f;
    return float(int(random() % 20001) - 10000) * 0.125f;
}

Float3 pooledFloat3(std::mt19937_64& random, int specialOneIn) {
    // Braces fix the evaluation order to x, y, z; a parenthesised call would leave it to the
    // compiler, and the soup could change with it.
    Float3 v{poolValue(random), poolValue(random), poolValue(random)};
    float* components[] = {&v.x, &v.y, &v.z};
    for (float* component : components) {
        if (random() % specialOneIn == 0) *component = specialValue(random);
    }
    return v;
}

std::vector<Float3> pool(std::mt19937_64& random, size_t size, int specialOneIn) {
    std::vector<Float3> values(size);
    for (Float3& value : values) value = pooledFloat3(random, specialOneIn);
    return values;
}

}  // namespace

std::vector<Facet> MeshGenerator::torus(uint32_t rings, uint32_t segments) {
    std::vector<Float3> grid;
    grid.reserve(size_t(rings) * segments);
    for (uint32_t ring = 0; ring < rings; ++ring) {
        for (uint32_t segment = 0; segment < segments; ++segment) {
            grid.push_back(torusPoint(ring, segment, rings, segments));
        }
    }
    auto at = [&](uint32_t ring, uint32_t segment) -> const Float3& {
        return grid[size_t(ring % rings) * segments + segment % segments];
    };
    std::vector<Facet> soup;
    soup.reserve(size_t(rings) * segments * 2);
    for (uint32_t ring = 0; ring < rings; ++ring) {
        for (uint32_t segment = 0; segment < segments; ++segment) {
            const Float3& a = at(ring, segment);
            const Float3& b = at(ring + 1, segment);
            const Float3& c = at(ring + 1, segment + 1);
            const Float3& d = at(ring, segment + 1);
            soup.push_back(facet(a, b, c));
            soup.push_back(facet(a, c, d));
        }
    }
    return soup;
}

// For 1000 triangles this gives 14 segments and 1000 / 28 = 35 rings, so 980 triangles; the lower
// bound of 3 each makes 18 the smallest result.
std::vector<Facet> MeshGenerator::torusOfAbout(uint32_t triangleCount) {
    // Rings about 2.5 times the segments, like a doughnut's proportions.
    const uint32_t segments = std::max(3u, uint32_t(std::lround(std::sqrt(triangleCount / 5.0))));
    const uint32_t rings = std::max(3u, triangleCount / (2 * segments));
    return torus(rings, segments);
}

std::vector<Facet> MeshGenerator::randomSoup(uint64_t seed, uint32_t triangleCount) {
    std::mt19937_64 random(seed);
    // The + 2 keeps the pool from being empty, which the modulo below needs. 100 triangles draw
    // 300 corners from 52 positions, so repeats are plentiful.
    const std::vector<Float3> positions = pool(random, triangleCount / 2 + 2, 40);
    const std::vector<Float3> normals = pool(random, 6, 4);
    std::vector<Facet> soup(triangleCount);
    for (Facet& triangle : soup) {
        triangle.normal = normals[random() % normals.size()];
        for (Float3& corner : triangle.corners) corner = positions[random() % positions.size()];
    }
    return soup;
}

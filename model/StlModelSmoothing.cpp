#include <algorithm>
#include <cassert>
#include <cmath>
#include <new>
#include <stdexcept>

#include <stlmesh/Float3Math.h>
#include <stlmesh/StlModel.h>

namespace stlmesh {

namespace {

// pi / 180 as the single-precision constant the crease test is defined with.
const float radiansPerDegree = 0.017453292f;

// Corner q belongs to triangle q / 3, whose facet normal is facetNormals[q / 3].
// After setMesh the mesh may have more triangles than facetNormals holds: a
// whole triangle beyond it gets the normal of its own corners by the
// right-hand rule, and surplus corners after the last whole triangle keep the
// normal they were collected with.
void takeFacetNormals(std::vector<Float3>& cornerNormals,
                      const std::vector<Float3>& cornerPositions,
                      const std::vector<Float3>& facetNormals) {
    const std::size_t cornerCount = cornerNormals.size();
    const std::size_t covered = std::min(cornerCount, facetNormals.size() * 3);
    for (std::size_t q = 0; q < covered; ++q) cornerNormals[q] = facetNormals[q / 3];
    for (std::size_t q = covered; q + 2 < cornerCount; q += 3) {
        const Float3 normal =
            computeFaceNormal(cornerPositions[q], cornerPositions[q + 1], cornerPositions[q + 2]);
        std::fill_n(cornerNormals.begin() + std::ptrdiff_t(q), 3, normal);
    }
}

// The crease test compares directions, so a normal's length must not count.
// A normal already of unit length (within a relative 1e-4) is taken as it is,
// which keeps every such file's result to the bit; the sums stay unscaled.
Float3 direction(const Float3& normal) {
    constexpr float kUnitTolerance = 2e-4f;  // on the squared length: twice 1e-4
    const float lengthSquared = dot(normal, normal);
    if (std::fabs(lengthSquared - 1.0f) <= kUnitTolerance) return normal;
    return scaledToUnitLength(normal);
}

}  // namespace

void StlModel::setMesh(const float* srcVertices, uint32_t srcVertexCount, const float* srcNormals,
                       uint32_t srcNormalCount, const uint32_t* srcIndices,
                       uint32_t srcIndexCount) {
    assert(srcNormalCount == srcVertexCount);
    assert(std::all_of(srcIndices, srcIndices + srcIndexCount,
                       [srcVertexCount](uint32_t index) { return index < srcVertexCount; }));
    // Copied through temporaries, so the caller may pass this model's own
    // arrays, and so that memory running out leaves the mesh as it was.
    try {
        std::vector<float> newVertices(srcVertices, srcVertices + std::size_t(srcVertexCount) * 3);
        std::vector<float> newNormals(srcNormals, srcNormals + std::size_t(srcNormalCount) * 3);
        std::vector<uint32_t> newIndices(srcIndices, srcIndices + srcIndexCount);
        std::vector<float> newInterleaved;
        interleave(newVertices, newNormals, newInterleaved);
        adoptArrays(newVertices, newNormals, newIndices, newInterleaved);
    } catch (const std::bad_alloc&) {
        return;
    } catch (const std::length_error&) {
        return;
    }
    computeBoundingBox();
}

void StlModel::buildSmoothedMesh(float smoothingAngle) {
    tryBuildSmoothedMesh(smoothingAngle);
}

bool StlModel::tryBuildSmoothedMesh(float smoothingAngle) {
    return buildWithoutLoss([&] {
        collectCorners();
        takeFacetNormals(soupNormals, soupVertices, faceNormals);
        weldWithinAngle(smoothingAngle);
    });
}

// Corners are taken in ascending number, which visits the corners of each
// position in that order too, so every sum adds the same normals in the same
// order as walking each position's corners would. Every later corner is
// tested against the seed's own normal, never against the running sum, so
// the result does not depend on how many corners merged before; seeds are
// scaled only once all corners are seen. Corners that fail are left alone:
// they are not compared with one another and keep their normal unscaled.
void StlModel::weldWithinAngle(float smoothingAngle) {
    listDistinctPositions();
    mapEveryCornerToItself();
    const float cosLimit = float(std::cos(double(smoothingAngle * radiansPerDegree)));
    std::vector<Float3> seedSums(firstCornerAtPosition.size());
    for (uint32_t corner = 0; corner < firstCornerAtPosition.size(); ++corner) {
        const uint32_t seed = firstCornerAtPosition[corner];
        const Float3& normal = soupNormals[corner];
        if (seed == corner) {
            seedSums[corner] = normal;
        } else if (dot(direction(normal), direction(soupNormals[seed])) > cosLimit) {
            cornerWeldMap[corner] = seed;
            seedSums[seed] = add(seedSums[seed], normal);
        }
    }
    for (uint32_t corner = 0; corner < firstCornerAtPosition.size(); ++corner) {
        if (firstCornerAtPosition[corner] == corner) {
            soupNormals[corner] = scaledToUnitLength(seedSums[corner]);
        }
    }
}

}  // namespace stlmesh

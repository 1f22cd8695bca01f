#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <stlmesh/MeshMeasures.h>

#include "StlEncoder.h"
#include "StlFixtures.h"

using stlmesh::computeSurfaceArea;
using stlmesh::computeVolume;
using stlmesh::Float3;
using stlmesh::parallelogramArea;
using stlmesh::signedTetraVolume;
using stlmesh::triangleArea;
using stlmesh::tripleProduct;

namespace {

// The measures take positions as the model hands them out, three floats per
// vertex; an array of Float3 is such an array.
const float* floatsOf(const Float3* positions) {
    return &positions->x;
}

struct IndexedMesh {
    std::vector<Float3> positions;
    std::vector<uint32_t> indices;

    const float* positionFloats() const { return floatsOf(positions.data()); }
    uint32_t indexCount() const { return uint32_t(indices.size()); }
    double area() const {
        return computeSurfaceArea(positionFloats(), indices.data(), indexCount());
    }
    double volume() const { return computeVolume(positionFloats(), indices.data(), indexCount()); }

    std::vector<Facet> facets() const {
        std::vector<Facet> result;
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            result.push_back(
                {{0, 0, 0},
                 {positions[indices[i]], positions[indices[i + 1]], positions[indices[i + 2]]}});
        }
        return result;
    }
};

// Axis-aligned box from the origin to (sx, sy, sz), 12 triangles wound
// counter-clockwise seen from outside.
IndexedMesh box(float sx, float sy, float sz) {
    return {{{0, 0, 0},
             {sx, 0, 0},
             {sx, sy, 0},
             {0, sy, 0},
             {0, 0, sz},
             {sx, 0, sz},
             {sx, sy, sz},
             {0, sy, sz}},
            {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
             1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7}};
}

IndexedMesh reversed(IndexedMesh mesh) {
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
    }
    return mesh;
}

// Tetrahedron (0,0,0), (3,0,0), (0,4,0), (0,0,5), outward winding.
IndexedMesh cornerTetrahedron() {
    return {{{0, 0, 0}, {3, 0, 0}, {0, 4, 0}, {0, 0, 5}}, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}};
}

// An irregular closed octahedron, outward winding.
IndexedMesh irregularOctahedron() {
    return {{{0.3f, -0.2f, 2.7f},
             {-0.1f, 0.4f, -1.9f},
             {1.5f, 0.1f, 0.2f},
             {0.2f, 1.7f, -0.3f},
             {-1.3f, -0.1f, 0.1f},
             {0.1f, -1.6f, 0.4f}},
            {0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 5, 2, 1, 3, 2, 1, 4, 3, 1, 5, 4, 1, 2, 5}};
}

TEST(MeshMeasures, ClosedMeshesMatchHandComputedAreaAndVolume) {
    struct Case {
        const char* name;
        IndexedMesh mesh;
        double area;
        double volume;
    };
    const Case cases[] = {
        {"unit cube", box(1, 1, 1), 6.0, 1.0},
        {"unit cube reversed", reversed(box(1, 1, 1)), 6.0, -1.0},
        {"box 2x3x4", box(2, 3, 4), 52.0, 24.0},
        {"corner tetrahedron", cornerTetrahedron(), 6.0 + 10.0 + 7.5 + 0.5 * std::sqrt(769.0),
         10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.mesh.area(), c.area);
        EXPECT_DOUBLE_EQ(c.mesh.volume(), c.volume);
    }
}

TEST(MeshMeasures, VolumeOfClosedMeshDoesNotDependOnOrigin) {
    IndexedMesh moved = box(1, 1, 1);
    for (Float3& p : moved.positions) p = Float3{p.x + 10, p.y - 20, p.z + 30};
    EXPECT_DOUBLE_EQ(moved.volume(), 1.0);
}

// An open mesh encloses nothing; its tetrahedra are taken against the centre
// of its box, so moving it changes nothing, and against the origin they give
// the tetrahedron's volume.
TEST(MeshMeasures, OpenMeshVolumeIsTakenAgainstItsBoxCentre) {
    IndexedMesh triangle{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 1, 2}};
    const double volume = triangle.volume();
    EXPECT_EQ(computeVolume(triangle.positionFloats(), triangle.indices.data(), 3, {0, 0, 0}),
              1.0 / 6.0);
    for (Float3& p : triangle.positions) p.z += 1;
    EXPECT_EQ(triangle.volume(), volume);
}

// Every coordinate is exact in float at these offsets (up to 1e7 a float
// steps by at most 1), so the exact answers are 6 and 1 wherever the cube is.
TEST(MeshMeasures, UnitCubeMeasuresTheSameAtEveryOffset) {
    const float offsets[] = {0, 1, -3, 1e3f, 1e5f, -1e5f, 1e6f, 4e6f, 8388607, 1e7f, -1e7f};
    for (float offset : offsets) {
        SCOPED_TRACE(offset);
        IndexedMesh cube = box(1, 1, 1);
        for (Float3& p : cube.positions) p = Float3{p.x + offset, p.y - offset, p.z + offset};
        EXPECT_EQ(cube.area(), 6.0);
        EXPECT_EQ(cube.volume(), 1.0);
        EXPECT_EQ(reversed(cube).volume(), -1.0);
    }
}

// Products of float coordinates beyond 1e19 overflow in single precision;
// in double every measure of finite floats is finite.
TEST(MeshMeasures, HugeCoordinatesMeasureFinite) {
    const double f = FLT_MAX;
    const IndexedMesh huge = box(FLT_MAX, FLT_MAX, FLT_MAX);
    EXPECT_DOUBLE_EQ(huge.area(), 6.0 * f * f);
    EXPECT_DOUBLE_EQ(huge.volume(), f * f * f);
    const IndexedMesh far = box(1e20f, 3e19f, 2e19f);
    EXPECT_DOUBLE_EQ(far.volume(), double(1e20f) * double(3e19f) * double(2e19f));
    const Float3 corner{-FLT_MAX, -FLT_MAX, 0};
    EXPECT_DOUBLE_EQ(triangleArea(corner, {FLT_MAX, -FLT_MAX, 0}, {-FLT_MAX, FLT_MAX, 0}),
                     2.0 * f * f);
}

double admeshVolume(const std::string& path) {
    const std::string command = "admesh '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return NAN;
    std::string output;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    pclose(pipe);
    const size_t label = output.find("Volume   :");
    if (label == std::string::npos) return NAN;
    return std::atof(output.c_str() + label + std::strlen("Volume   :"));
}

TEST(MeshMeasures, VolumeAgreesWithAdmesh) {
#if defined(_WIN32)
    GTEST_SKIP() << "admesh is a tool of the Linux host, out of reach under Wine";
#endif
    const IndexedMesh mesh = irregularOctahedron();
    const std::string path =
        fixtures::writeFile("octahedron.stl", StlEncoder::ascii(mesh.facets()));
    const double expected = admeshVolume(path);
    ASSERT_FALSE(std::isnan(expected)) << "admesh did not report a volume";
    EXPECT_NEAR(mesh.volume(), expected, 1e-5 * expected);
}

TEST(MeshMeasures, DegenerateAndEmptyInputsMeasureZero) {
    const IndexedMesh cube = box(1, 1, 1);
    const IndexedMesh coincident{{{1, 2, 3}, {1, 2, 3}, {4, 0, 1}}, {0, 1, 2}};
    EXPECT_EQ(coincident.area(), 0.0);
    EXPECT_EQ(coincident.volume(), 0.0);
    for (uint32_t count : {0u, 1u, 2u}) {
        SCOPED_TRACE(count);
        EXPECT_EQ(computeSurfaceArea(cube.positionFloats(), cube.indices.data(), count), 0.0);
        EXPECT_EQ(computeVolume(cube.positionFloats(), cube.indices.data(), count), 0.0);
    }
}

TEST(MeshMeasures, SurplusIndicesAreIgnored) {
    const IndexedMesh cube = box(1, 1, 1);
    for (size_t surplus : {1, 2}) {
        // The array holds exactly the indices passed, so a read past it fails
        // under AddressSanitizer.
        IndexedMesh mesh{cube.positions,
                         std::vector<uint32_t>(cube.indices.begin(), cube.indices.begin() + 3)};
        mesh.indices.insert(mesh.indices.end(), cube.indices.begin() + 3,
                            cube.indices.begin() + 3 + surplus);
        EXPECT_EQ(mesh.area(), 0.5);
        EXPECT_EQ(mesh.volume(), 0.0);
    }
}

TEST(MeshMeasures, SingleTriangleMeasures) {
    const Float3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1}, origin{0, 0, 0};
    EXPECT_EQ(tripleProduct(x, y, z), 1.0);
    EXPECT_EQ(signedTetraVolume(x, y, z), 0.16666666666666666);
    EXPECT_EQ(tripleProduct(x, z, y), -1.0);
    EXPECT_EQ(parallelogramArea(origin, x, y), 1.0);
    EXPECT_EQ(triangleArea(origin, x, y), 0.5);
    EXPECT_EQ(tripleProduct(origin, x, y), 0.0);
}

// With a = 1 + 2^-12 the product a * a = 1 + 2^-11 + 2^-24 lies exactly
// halfway between two floats; in double it is exact, so a * a - 1 keeps its
// last bit.
TEST(MeshMeasures, CrossProductsKeepTheBitsThatSinglePrecisionRoundsOff) {
    const float a = 1.0f + 1.0f / 4096.0f;
    const double exact = 1.0 / 2048.0 + 1.0 / 16777216.0;
    EXPECT_EQ(parallelogramArea({0, 0, 0}, {a, 1, 0}, {1, a, 0}), exact);
    EXPECT_EQ(tripleProduct({1, 0, 0}, {0, a, 1}, {0, 1, a}), exact);
    const Float3 positions[] = {{0, 0, 0}, {a, 1, 0}, {1, a, 0}};
    const uint32_t indices[] = {0, 1, 2};
    EXPECT_EQ(computeSurfaceArea(floatsOf(positions), indices, 3), exact * 0.5);
    const Float3 tetra[] = {{1, 0, 0}, {0, a, 1}, {0, 1, a}};
    EXPECT_EQ(computeVolume(floatsOf(tetra), indices, 3, {0, 0, 0}), exact * 0.16666666666666666);
}

}  // namespace

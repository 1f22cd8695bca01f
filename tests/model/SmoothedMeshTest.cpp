#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <stlmesh/StlModel.h>

#include "ModelArrays.h"
#include "StlEncoder.h"
#include "StlFixtures.h"

using stlmesh::BoundingBox;
using stlmesh::Float3;
using stlmesh::StlModel;

using inspection::indexList;
using inspection::normalList;
using inspection::sameFloat3s;

namespace {

// Reads the facets as a binary file, so faceNormals holds their normals.
void readFacets(StlModel& model, const std::vector<Facet>& facets) {
    const std::string path = fixtures::writeFile("smoothing.stl", StlEncoder::binary(facets));
    ASSERT_TRUE(model.read(path.c_str()));
}

// Two triangles folded along P-R: (P, Q, R) faces +z, (P, R, S) faces +x.
const Float3 P{0, 0, 0}, Q{1, 0, 0}, R{0, 1, 0}, S{0, 0, 1};
const std::vector<Facet> fold = {{{0, 0, 1}, {P, Q, R}}, {{1, 0, 0}, {P, R, S}}};

const Float3 up{0, 0, 1}, side{1, 0, 0}, halfway{0.70710677f, 0, 0.70710677f};
const std::vector<Float3> foldSmoothed = {halfway, up, halfway, side};
const std::vector<Float3> foldApart = {up, up, up, side, side, side};

TEST(SmoothedMesh, FoldMergesOnlyWithinTheAngle) {
    const struct {
        float angle;
        std::vector<uint32_t> indices;
        const std::vector<Float3>& normals;
    } cases[] = {
        {100.0f, {0, 1, 2, 0, 2, 3}, foldSmoothed},
        {80.0f, {0, 1, 2, 3, 4, 5}, foldApart},
    };
    for (const auto& c : cases) {
        StlModel model;
        readFacets(model, fold);
        model.buildSmoothedMesh(c.angle);
        EXPECT_EQ(indexList(model), c.indices) << c.angle;
        EXPECT_TRUE(sameFloat3s(normalList(model), c.normals)) << c.angle;
        EXPECT_TRUE(inspection::meshInvariantsHold(model)) << c.angle;
        EXPECT_EQ(model.getFaceNormals().size(), 2u);
    }
}

TEST(SmoothedMesh, EveryBuildStartsAgainFromTheFacetNormals) {
    StlModel model;
    readFacets(model, fold);
    model.buildSmoothedMesh(100.0f);
    model.buildSmoothedMesh(80.0f);
    EXPECT_TRUE(sameFloat3s(normalList(model), foldApart));
    model.buildSmoothedMesh(100.0f);
    EXPECT_TRUE(sameFloat3s(normalList(model), foldSmoothed));
}

TEST(SmoothedMesh, SingleTriangleNormalIsScaledToUnitLength) {
    StlModel model;
    readFacets(model, {{{3, 0, 4}, {P, Q, R}}});
    model.buildSmoothedMesh(30.0f);
    EXPECT_EQ(indexList(model), (std::vector<uint32_t>{0, 1, 2}));
    // 1 / sqrt(25) in single precision, times 3 and 4.
    const Float3 unit{0.6f, 0, 0.8f};
    EXPECT_TRUE(sameFloat3s(normalList(model), {unit, unit, unit}));
}

// Triangle k of several meeting at P; its other two corners are its own.
Facet facetAtP(const Float3& normal, float k) {
    return {normal, {P, {k + 1, 0, 0}, {0, k + 1, 0}}};
}

TEST(SmoothedMesh, EachCornerIsTestedAgainstTheSeedStrictly) {
    // The limit as the build forms it: the angle times pi/180 as a float
    // constant, the cosine narrowed to float.
    const float limit = float(std::cos(double(60.0f * 0.017453292f)));
    const float above = std::nextafter(limit, 1.0f);
    const float s50 = std::sin(50.0f * 3.14159265f / 180.0f),
                c50 = std::cos(50.0f * 3.14159265f / 180.0f);
    const struct {
        const char* name;
        std::vector<Float3> normals;  // at P, the first is the seed's
        uint32_t cornersLeftAtP;
    } cases[] = {
        // The cosine with the seed equal to the limit does not merge. The
        // normals are of unit length, so they enter the test as they are.
        {"at the limit", {up, {std::sqrt(1 - limit * limit), 0, limit}}, 2},
        {"just above the limit", {up, {std::sqrt(1 - above * above), 0, above}}, 1},
        // 50 degrees either side of the seed: both merge, although the second
        // is 100 degrees from the first and 75 from their running sum.
        {"seed, not sum", {up, {s50, 0, c50}, {-s50, 0, c50}}, 1},
    };
    for (const auto& c : cases) {
        std::vector<Facet> facets;
        for (const Float3& n : c.normals) facets.push_back(facetAtP(n, float(facets.size())));
        StlModel model;
        readFacets(model, facets);
        model.buildSmoothedMesh(60.0f);
        EXPECT_EQ(model.vertexCount(), c.cornersLeftAtP + 2 * c.normals.size()) << c.name;
    }
}

TEST(SmoothedMesh, CornersFarFromTheSeedStayApartAndUnscaled) {
    // Three triangles meet at P. The seed's faces +z; the other two share the
    // normal (2, 0, 0), far from the seed's. They are compared with the seed
    // only, never with each other, and keep their normal as it is.
    const Float3 doubled{2, 0, 0};
    StlModel model;
    readFacets(model,
               {{up, {P, Q, R}}, {doubled, {P, R, S}}, {doubled, {P, {0, 2, 0}, {0, 0, 2}}}});
    model.buildSmoothedMesh(60.0f);
    EXPECT_EQ(indexList(model), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    const std::vector<Float3> normals = normalList(model);
    EXPECT_TRUE(sameFloat3s({normals[0], normals[3], normals[6]}, {up, doubled, doubled}));
}

TEST(SmoothedMesh, ZeroNormalSumStaysTheZeroVector) {
    // Three normals 120 degrees apart that sum to exactly zero: the vertex at
    // P keeps the zero sum, no NaN.
    const float c = 0.8660254f;
    const Float3 zero{0, 0, 0};
    StlModel model;
    readFacets(model, {{side, {P, Q, R}},
                       {{-0.5f, c, 0}, {P, {2, 0, 0}, {0, 2, 0}}},
                       {{-0.5f, -c, 0}, {P, {3, 0, 0}, {0, 3, 0}}}});
    model.buildSmoothedMesh(150.0f);
    EXPECT_EQ(model.vertexCount(), 7u);
    EXPECT_TRUE(sameFloat3s({normalList(model)[0]}, {zero}));
}

// The crease test compares directions: long or short normals merge exactly
// where unit normals at the same angle do, while the sums stay unscaled.
TEST(SmoothedMesh, TheCreaseTestIgnoresTheLengthOfFacetNormals) {
    const float s45 = 0.70710677f;
    const struct {
        const char* name;
        Float3 seed, other;
        float angle;
        uint32_t vertexCount;
    } cases[] = {
        {"45 degrees, length 10, limit 30", {0, 0, 10}, {7.0710677f, 0, 7.0710677f}, 30, 6},
        {"45 degrees, length 10, limit 50", {0, 0, 10}, {7.0710677f, 0, 7.0710677f}, 50, 4},
        {"45 degrees, unit length, limit 30", {0, 0, 1}, {s45, 0, s45}, 30, 6},
        {"coplanar, length 2, limit 0.5", {0, 0, 2}, {0, 0, 2}, 0.5f, 4},
        {"coplanar, length 0.5, limit 0.5", {0, 0, 0.5f}, {0, 0, 0.5f}, 0.5f, 4},
    };
    for (const auto& c : cases) {
        StlModel model;
        readFacets(model, {{c.seed, {P, Q, R}}, {c.other, {P, R, S}}});
        model.buildSmoothedMesh(c.angle);
        EXPECT_EQ(model.vertexCount(), c.vertexCount) << c.name;
    }
}

// Facet normals that are zero are replaced when the file is read, so the
// smoothing starts from real directions.
TEST(SmoothedMesh, ZeroFacetNormalsSmoothByTheirComputedDirection) {
    StlModel model;
    readFacets(model, {{{0, 0, 0}, {P, Q, R}}, {{0, 0, 0}, {P, R, S}}});
    model.buildSmoothedMesh(100.0f);
    EXPECT_EQ(model.vertexCount(), 4u);
    EXPECT_TRUE(sameFloat3s({normalList(model)[0]}, {{0.70710677f, 0, 0.70710677f}}));
}

TEST(SmoothedMesh, TrianglesWithoutFacetNormalUseTheirGeometricNormal) {
    // After setMesh there are more triangles than facet normals: the first
    // triangle takes the normal read from the file, the second the normal of
    // its own corners, and the vertex normals passed to setMesh play no part.
    const std::vector<float> vertices = {P.x, P.y, P.z, Q.x, Q.y, Q.z,
                                         R.x, R.y, R.z, S.x, S.y, S.z};
    const std::vector<float> normals(12, 9.0f);
    const std::vector<uint32_t> indices = {0, 1, 2, 0, 2, 3};

    StlModel fromFile;
    readFacets(fromFile, {fold[0]});
    StlModel fresh;
    for (StlModel* model : {&fromFile, &fresh}) {
        model->setMesh(vertices.data(), 4, normals.data(), 4, indices.data(), 6);
        model->buildSmoothedMesh(100.0f);
        EXPECT_EQ(indexList(*model), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
        EXPECT_TRUE(sameFloat3s(normalList(*model), foldSmoothed));
    }
}

TEST(SmoothedMesh, SurplusCornersPassThroughUnmerged) {
    // One whole triangle and two surplus corners at its own positions.
    const std::vector<float> vertices = {P.x, P.y, P.z, Q.x, Q.y, Q.z, R.x, R.y, R.z};
    const std::vector<float> normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    const std::vector<uint32_t> indices = {0, 1, 2, 1, 2};
    StlModel model;
    model.setMesh(vertices.data(), 3, normals.data(), 3, indices.data(), 5);
    model.buildSmoothedMesh(30.0f);
    EXPECT_EQ(indexList(model), (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(inspection::meshInvariantsHold(model));
}

TEST(SmoothedMesh, SetMeshCopiesTheArraysAndRebuildsInterleavingAndBox) {
    const std::vector<float> vertices = {0, 0, 0, 2, 0, 0, 2, 3, -1, 0, 3, 5};
    const std::vector<float> normals = {0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, -1};
    const std::vector<uint32_t> indices = {0, 1, 2, 0, 2, 3};
    StlModel model;
    readFacets(model, fold);
    model.setMesh(vertices.data(), 4, normals.data(), 4, indices.data(), 6);

    EXPECT_TRUE(
        sameFloat3s(inspection::vertexList(model), inspection::toFloat3s(vertices.data(), 4)));
    EXPECT_TRUE(sameFloat3s(normalList(model), inspection::toFloat3s(normals.data(), 4)));
    EXPECT_EQ(indexList(model), indices);
    EXPECT_EQ(model.interleavedBytes(), 24u * 4);
    EXPECT_TRUE(inspection::meshInvariantsHold(model));
    const BoundingBox& box = model.bounds();
    EXPECT_EQ((std::vector<float>{box.minX, box.maxX, box.minY, box.maxY, box.minZ, box.maxZ}),
              (std::vector<float>{0, 2, 0, 3, -1, 5}));
    EXPECT_EQ(model.getFaceNormals().size(), 2u);

    // The model's own arrays may be the source.
    model.setMesh(model.vertexData(), 4, model.normalData(), 4, model.indexData(), 3);
    EXPECT_TRUE(
        sameFloat3s(inspection::vertexList(model), inspection::toFloat3s(vertices.data(), 4)));
    EXPECT_EQ(indexList(model), (std::vector<uint32_t>{0, 1, 2}));
}

}  // namespace

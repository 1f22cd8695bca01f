/*
 * Checks how a model welds triangle corners into shared vertices, and the bounding box, summary,
 * byte sizes and interleaved array that follow from the mesh. Most cases go one way: facets are
 * encoded as STL text, written to a file, read back, and the resulting arrays compared with
 * literal expectations. Expected arrays list vertices in order of first appearance, so a change in
 * numbering fails here even when the shape is the same. The weld cases serve two tests, one after
 * the read and one after a further rebuild. Where a read would replace the normals under test, the
 * mesh is handed over directly instead.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <stlmesh/StlModel.h>

#include "ModelArrays.h"
#include "StlEncoder.h"
#include "StlFixtures.h"

using stlmesh::BoundingBox;
using stlmesh::Float3;
using stlmesh::StlModel;

namespace {

using inspection::indexList;
using inspection::normalList;
using inspection::sameFloat3s;
using inspection::vertexList;

// Corners of the unit square in the plane z = 0, counterclockwise seen from +z. Both (P, Q, R) and
// (P, R, S) therefore have the computed normal n, which the cases with zero, NaN or infinite facet
// normals rely on.
const Float3 P{0, 0, 0}, Q{1, 0, 0}, R{1, 1, 0}, S{0, 1, 0};
// Further points on the x axis, in line with P. Triangles made of them have no area, so they need
// a usable normal given in the facet.
const Float3 A{2, 0, 0}, B{3, 0, 0}, C{4, 0, 0}, D{5, 0, 0}, E{6, 0, 0};
const Float3 n{0, 0, 1}, m{0, 1, 0}, zero{0, 0, 0};
// NaN is unequal to itself, so arrays that may hold it are compared through sameFloat3s and not
// with EXPECT_EQ.
const float nan = NAN;

// Uses EXPECT because ASSERT cannot return from a function with a result: after a failed read the
// caller still gets a model. Each call writes the same file name, so a model has to be read before
// the next text is written.
StlModel readText(const std::string& text) {
    StlModel model;
    EXPECT_TRUE(model.read(fixtures::writeFile("model.stl", text).c_str()));
    return model;
}

// Vertices and normals run in parallel, one normal for each vertex, and indices holds three
// entries per triangle.
struct WeldCase {
    const char* name;
    std::string file;
    std::vector<Float3> vertices;
    std::vector<Float3> normals;
    std::vector<uint32_t> indices;
};

// A corner reuses an earlier vertex when position and normal both match, however far back that
// vertex is. With four triangles at P and normals n, m, n, m, P becomes vertex 0 for n and 3 for
// m; the third triangle goes back to 0 and the fourth to 3, so 12 corners give 10 vertices. A
// facet with more than three corners is a fan around its first: P, Q, R, P, Q gives (P, Q, R), (P,
// R, P), (P, P, Q), hence 0 1 2, 0 2 0, 0 0 1.
std::vector<WeldCase> weldCases() {
    // One NaN coordinate is enough to keep a corner apart. In the NaN position case nanX becomes
    // vertices 0 and 3 and nanY 4 and 5, while Q and R, used twice as well, are still shared.
    const Float3 nanX{nan, 0, 0}, nanY{0, nan, 0}, nanNormal{nan, 0, 1};
    return {
        {"flat quad, one normal",
         StlEncoder::ascii({{n, {P, Q, R}}, {n, {P, R, S}}}),
         {P, Q, R, S},
         {n, n, n, n},
         {0, 1, 2, 0, 2, 3}},
        {"flat quad, two normals",
         StlEncoder::ascii({{n, {P, Q, R}}, {m, {P, R, S}}}),
         {P, Q, R, P, R, S},
         {n, n, n, m, m, m},
         {0, 1, 2, 3, 4, 5}},
        {"coincident corners in one triangle",
         StlEncoder::ascii({{n, {P, P, Q}}}),
         {P, Q},
         {n, n},
         {0, 0, 1}},
        {"four triangles at one point, alternating normals",
         StlEncoder::ascii({{n, {P, Q, R}}, {m, {P, S, A}}, {n, {P, B, C}}, {m, {P, D, E}}}),
         {P, Q, R, P, S, A, B, C, D, E},
         {n, n, n, m, m, m, n, n, m, m},
         {0, 1, 2, 3, 4, 5, 0, 6, 7, 3, 8, 9}},
        {"zero facet normals are computed from the corners",
         StlEncoder::ascii({{zero, {P, Q, R}}, {zero, {P, R, S}}}),
         {P, Q, R, S},
         {n, n, n, n},
         {0, 1, 2, 0, 2, 3}},
        {"single triangle keeps its normal unscaled",
         StlEncoder::ascii({{{0, 0, 5}, {P, Q, R}}}),
         {P, Q, R},
         {{0, 0, 5}, {0, 0, 5}, {0, 0, 5}},
         {0, 1, 2}},
        {"-0 and +0 are one position",
         "solid z\nfacet normal 0 0 1\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\nendfacet\n"
         "facet normal 0 0 1\nvertex -0.0 0 0\nvertex 1 1 0\nvertex 0 1 0\nendfacet\n",
         {P, Q, R, S},
         {n, n, n, n},
         {0, 1, 2, 0, 2, 3}},
        {"a position with NaN never merges",
         StlEncoder::ascii({{n, {nanX, Q, R}}, {n, {nanX, R, nanY}}, {n, {nanY, Q, S}}}),
         {nanX, Q, R, nanX, nanY, nanY, S},
         {n, n, n, n, n, n, n},
         {0, 1, 2, 3, 2, 4, 5, 1, 6}},
        {"facet normals with NaN or infinity are computed from the corners",
         StlEncoder::ascii({{nanNormal, {P, Q, R}}, {{0, INFINITY, 0}, {P, R, S}}}),
         {P, Q, R, S},
         {n, n, n, n},
         {0, 1, 2, 0, 2, 3}},
        {"a quad facet is a fan of two triangles",
         "solid s\nfacet normal 0 0 1\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\nvertex 0 1 0\n"
         "endfacet\nfacet normal 0 0 1\nvertex 0 0 0\nvertex 1 1 0\nvertex 0 0 0\nendfacet\n",
         {P, Q, R, S},
         {n, n, n, n},
         {0, 1, 2, 0, 2, 3, 0, 2, 0}},
        {"a facet of five corners is a fan of three",
         "solid s\nfacet normal 0 0 1\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\nvertex 0 0 0\n"
         "vertex 1 0 0\nendfacet\n",
         {P, Q, R},
         {n, n, n},
         {0, 1, 2, 0, 2, 0, 0, 0, 1}},
    };
}

TEST(StlModelWeld, MergesCornersWithEqualPositionAndNormal) {
    for (const WeldCase& c : weldCases()) {
        SCOPED_TRACE(c.name);
        StlModel model = readText(c.file);
        EXPECT_TRUE(sameFloat3s(vertexList(model), c.vertices));
        EXPECT_TRUE(sameFloat3s(normalList(model), c.normals));
        EXPECT_EQ(indexList(model), c.indices);
        EXPECT_TRUE(inspection::meshInvariantsHold(model));
    }
}

// The weld has to be stable on its own result. No vertex with a NaN is used by two corners in
// these cases, so a rebuild has none to split and the same expectations hold.
TEST(StlModelWeld, RebuildingItsOwnOutputChangesNothing) {
    for (const WeldCase& c : weldCases()) {
        SCOPED_TRACE(c.name);
        StlModel model = readText(c.file);
        model.buildIndexedMesh();
        EXPECT_TRUE(sameFloat3s(vertexList(model), c.vertices));
        EXPECT_TRUE(sameFloat3s(normalList(model), c.normals));
        EXPECT_EQ(indexList(model), c.indices);
        EXPECT_TRUE(inspection::meshInvariantsHold(model));
    }
}

// Meshes handed in by setMesh keep their normals as given: there the weld's
// own rule shows, zero normals merge and a NaN never does.
TEST(StlModelWeld, ZeroAndNanNormalsOfAGivenMeshWeldByExactEquality) {
    const Float3 nanNormal{nan, 0, 1};
    const struct {
        const char* name;
        Float3 normal;
        uint32_t vertexCount;
    } cases[] = {{"zero normals merge", zero, 4}, {"NaN normals never merge", nanNormal, 6}};
    for (const auto& c : cases) {
        // Two triangles with no shared vertices yet: P and R occur twice, so welding takes six
        // vertices to four, and a NaN in the normals leaves six.
        const std::vector<Float3> soup = {P, Q, R, P, R, S};
        const std::vector<Float3> normals(6, c.normal);
        const std::vector<uint32_t> indices = {0, 1, 2, 3, 4, 5};
        StlModel model;
        // Passes the Float3 arrays as flat floats, which needs Float3 to be x, y, z without
        // padding. The first two counts are in vertices and normals, not floats.
        model.setMesh(&soup[0].x, 6, &normals[0].x, 6, indices.data(), 6);
        model.buildIndexedMesh();
        EXPECT_EQ(model.vertexCount(), c.vertexCount) << c.name;
        EXPECT_TRUE(inspection::meshInvariantsHold(model)) << c.name;
    }
}

// A build with no triangles still sets the stride to 24, six floats of four bytes, unlike a new or
// cleared model, whose stride is 0.
TEST(StlModelWeld, EmptySoupGivesEmptyArraysAndStride24) {
    StlModel model = readText("solid empty\nendsolid empty\n");
    model.buildIndexedMesh();
    EXPECT_EQ(model.vertexCount(), 0u);
    EXPECT_EQ(model.normalCount(), 0u);
    EXPECT_EQ(model.indexCount(), 0u);
    EXPECT_EQ(model.interleavedBytes(), 0u);
    EXPECT_EQ(model.stride(), 24);
}

// FLT_MAX written out in full with three decimals, as the box text prints it.
const std::string kFltMaxText = "340282346638528859811704183484516925440.000";

TEST(BoundingBox, TextListsMinimaThenMaxima) {
    struct Case {
        BoundingBox box;
        std::string text;
    };
    // The initializers go minimum, maximum for x, then y, then z, while the text lists the three
    // minima first. Rounding to three decimals keeps the sign, so -0.0004 prints as -0.000.
    const Case cases[] = {
        {BoundingBox(), "(0.000, 0.000, 0.000) - (0.000, 0.000, 0.000)"},
        {{-1, 1, -2.5f, 2.5f, 0, 3}, "(-1.000, -2.500, 0.000) - (1.000, 2.500, 3.000)"},
        {{0.0004f, 0.0006f, -0.0004f, 1234.5678f, 0, 0},
         "(0.000, -0.000, 0.000) - (0.001, 1234.568, 0.000)"},
        {{FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX},
         "(" + kFltMaxText + ", " + kFltMaxText + ", " + kFltMaxText + ") - (-" + kFltMaxText +
             ", -" + kFltMaxText + ", -" + kFltMaxText + ")"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.box.toText(), c.text);
}

// More vertices than one piece of the parallel pass, every one of the first
// piece without a finite coordinate: that piece adds nothing to the box.
std::vector<Facet> longNaNRunThenSpread() {
    // Positions with NaN never merge, so these facets give 75000 separate vertices; equal finite
    // corners would weld to one and make the run too short.
    std::vector<Facet> facets(25000, Facet{n, {{nan, nan, nan}, {nan, nan, nan}, {nan, nan, nan}}});
    facets.push_back({n, {{-1, 0, 3}, {1, 2.5f, 0}, {0, -2.5f, 1}}});
    return facets;
}

TEST(BoundingBox, ComputedFromFiniteCoordinatesOnly) {
    struct Case {
        const char* name;
        std::vector<Facet> facets;
        std::string text;
    };
    // Coordinates are left out one at a time, not by vertex: (nan, 1, 2) still gives y = 1 and z =
    // 2. With no vertices the box stays inverted, minima at FLT_MAX and maxima at -FLT_MAX, so it
    // differs from the zero box of a new model.
    const std::vector<Case> cases = {
        {"one point",
         {{n, {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}}},
         "(1.000, 2.000, 3.000) - (1.000, 2.000, 3.000)"},
        {"spread",
         {{n, {{-1, 0, 3}, {1, 2.5f, 0}, {0, -2.5f, 1}}}},
         "(-1.000, -2.500, 0.000) - (1.000, 2.500, 3.000)"},
        {"NaN coordinates",
         {{n, {{nan, 1, 2}, {3, nan, 4}, {-1, 0, nan}}}},
         "(-1.000, 0.000, 2.000) - (3.000, 1.000, 4.000)"},
        {"infinite coordinates",
         {{n, {{INFINITY, 1, 2}, {3, -INFINITY, 4}, {-1, 0, 5}}}},
         "(-1.000, 0.000, 2.000) - (3.000, 1.000, 5.000)"},
        {"a long run of NaN first", longNaNRunThenSpread(),
         "(-1.000, -2.500, 0.000) - (1.000, 2.500, 3.000)"},
        {"no vertices",
         {},
         "(" + kFltMaxText + ", " + kFltMaxText + ", " + kFltMaxText + ") - (-" + kFltMaxText +
             ", -" + kFltMaxText + ", -" + kFltMaxText + ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readText(StlEncoder::ascii(c.facets)).bounds().toText(), c.text);
    }
}

// Output is captured from the first call until GetCapturedStdout ends it, so the two calls must
// stay paired around the print.
std::string summaryOf(const StlModel& model) {
    testing::internal::CaptureStdout();
    model.printSummary();
    return testing::internal::GetCapturedStdout();
}

TEST(StlModelSummary, PrintsCountsAndBoxByteForByte) {
    StlModel fresh;
    EXPECT_EQ(summaryOf(fresh),
              "===== StlModel =====\n"
              "Triangle Count: 0\n"
              "   Index Count: 0\n"
              "  Bounding Box: (0.000, 0.000, 0.000) - (0.000, 0.000, 0.000)\n"
              "  Vertex Count: 0\n"
              "  Normal Count: 0\n"
              "\n");
    // The normals differ, so P and R are not shared and six vertices remain. The corner (0, 2, -1)
    // alone sets the greatest y and the least z.
    const StlModel quad = readText(StlEncoder::ascii({{n, {P, Q, R}}, {m, {P, R, {0, 2, -1}}}}));
    EXPECT_EQ(summaryOf(quad),
              "===== StlModel =====\n"
              "Triangle Count: 2\n"
              "   Index Count: 6\n"
              "  Bounding Box: (0.000, 0.000, -1.000) - (1.000, 2.000, 0.000)\n"
              "  Vertex Count: 6\n"
              "  Normal Count: 6\n"
              "\n");
}

TEST(StlModelAccessors, SizesFollowTheArrays) {
    StlModel model = readText(StlEncoder::ascii({{n, {P, Q, R}}, {n, {P, R, S}}}));
    EXPECT_EQ(model.triangleCount(), 2u);
    EXPECT_EQ(model.indexCount(), 6u);
    EXPECT_EQ(model.vertexCount(), 4u);
    // Four vertices of three floats make 48 bytes, six indices of four bytes 24, and four
    // interleaved vertices of 24 bytes 96.
    EXPECT_EQ(model.vertexBytes(), 48u);
    EXPECT_EQ(model.normalBytes(), 48u);
    EXPECT_EQ(model.indexBytes(), 24u);
    EXPECT_EQ(model.interleavedBytes(), 96u);
    EXPECT_EQ(model.stride(), 24);
    const float* interleaved = model.interleavedData();
    // Asking again must give the same pointer, so one obtained earlier is not invalidated by the
    // accessor.
    EXPECT_EQ(model.interleavedData(), interleaved);
    const std::vector<float> expected = {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1,
                                         1, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(std::vector<float>(interleaved, interleaved + 24), expected);
}

// The byte sizes of the largest arrays a read can make (three vertices and
// indices per record of the most records read, six floats per vertex) are
// exact, far above 4 GiB.
TEST(StlModelAccessors, ByteSizesOfTheLargestMeshesDoNotWrap) {
    // Held in 64 bits so that 6 * vertices below does not wrap: the count is 2147483643, and six
    // times that no longer fits 32 bits.
    const uint64_t vertices = 3 * StlModel::kMostBinaryRecords;
    EXPECT_EQ(StlModel::vectorArrayBytes(vertices), 25769803716u);
    EXPECT_EQ(StlModel::indexArrayBytes(vertices), 8589934572u);
    EXPECT_EQ(StlModel::floatArrayBytes(6 * vertices), 51539607432u);
    EXPECT_EQ(StlModel::indexArrayBytes(UINT32_MAX), 17179869180u);
}

// Every read and build makes the interleaved array, so it is there to be
// read from a const model, and empty only where there is no mesh.
TEST(StlModelAccessors, InterleavedDataIsReadyAfterEveryReadAndBuild) {
    StlModel model;
    EXPECT_EQ(model.stride(), 0);
    EXPECT_EQ(model.interleavedBytes(), 0u);
    ASSERT_TRUE(model.read(
        fixtures::writeFile("quad.stl", StlEncoder::ascii({{n, {P, Q, R}}, {m, {P, R, S}}}))
            .c_str()));
    // The steps run in this order on one model, each starting from the mesh the previous one left.
    // The first does nothing because the read is already done above.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"read", [] {}},
        {"smoothed", [&] { model.buildSmoothedMesh(100.0f); }},
        {"indexed", [&] { model.buildIndexedMesh(); }},
        {"setMesh",
         [&] {
             // Copies the arrays out first, so the source passed to setMesh is separate from the
             // model's own storage.
             const std::vector<float> vertices(model.vertexData(),
                                               model.vertexData() + 3 * model.vertexCount());
             const std::vector<float> normals(model.normalData(),
                                              model.normalData() + 3 * model.normalCount());
             const std::vector<uint32_t> indices = indexList(model);
             model.setMesh(vertices.data(), model.vertexCount(), normals.data(),
                           model.normalCount(), indices.data(), uint32_t(indices.size()));
         }},
    };
    for (const auto& step : steps) {
        step.second();
        // Going through a const reference makes the test fail to compile if one of these accessors
        // stops being const.
        const StlModel& readOnly = model;
        EXPECT_EQ(readOnly.stride(), 24) << step.first;
        // Must be an ASSERT: the loop below indexes the interleaved array by vertex and would run
        // past its end if it were shorter.
        ASSERT_EQ(readOnly.interleavedBytes(), readOnly.vertexCount() * 24u) << step.first;
        EXPECT_TRUE(inspection::meshInvariantsHold(model)) << step.first;
        for (uint32_t k = 0; k < readOnly.vertexCount(); ++k) {
            // Float 6k is the x of position k and 6k + 5 the z of its normal, the first and last
            // of the vertex's six floats.
            EXPECT_EQ(readOnly.interleavedData()[6 * k], readOnly.vertexData()[3 * k]);
            EXPECT_EQ(readOnly.interleavedData()[6 * k + 5], readOnly.normalData()[3 * k + 2]);
        }
    }
}

TEST(StlModelClear, EmptiesMeshAndZeroesBoxButKeepsNames) {
    StlModel model;
    // Fails on purpose to leave an error message, which has to outlast both the successful read
    // and the clear below.
    EXPECT_FALSE(model.read("no/such/file.stl"));
    // The corners lie at x = 2, 3 and 6, so the box is not zero before the clear and its reset can
    // be seen.
    const std::string path = fixtures::writeFile("quad.stl", StlEncoder::ascii({{n, {A, B, E}}}));
    ASSERT_TRUE(model.read(path.c_str()));
    model.clear();
    EXPECT_EQ(model.bounds().toText(), BoundingBox().toText());
    EXPECT_EQ(model.stride(), 0);
    EXPECT_EQ(model.vertexCount() + model.normalCount() + model.indexCount(), 0u);
    EXPECT_EQ(model.interleavedBytes(), 0u);
    EXPECT_TRUE(model.getFaceNormals().empty());
    EXPECT_EQ(model.getErrorMessage(), "Failed to open a STL file to read: no/such/file.stl");
    // The path part keeps its trailing separator, so the two parts joined give back the path as
    // passed to read.
    EXPECT_EQ(model.getFilePath() + model.getFileName(), path);
}

}  // namespace

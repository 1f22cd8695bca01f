#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <stlmesh/MeshHealth.h>
#include <stlmesh/MeshRepair.h>
#include <stlmesh/ModelMeasures.h>
#include <stlmesh/PositionMesh.h>
#include <stlmesh/StlModel.h>

#include "CubeFixture.h"
#include "MeshGenerator.h"
#include "StlEncoder.h"
#include "StlFixtures.h"

using stlmesh::checkMeshHealth;
using stlmesh::Float3;
using stlmesh::measureModel;
using stlmesh::MeshHealth;
using stlmesh::MeshRepairOptions;
using stlmesh::MeshRepairReport;
using stlmesh::PositionMesh;
using stlmesh::readPositionMesh;
using stlmesh::RepairedMesh;
using stlmesh::repairMesh;
using stlmesh::saveStlFacets;
using stlmesh::StlModel;

namespace {

// Files named for the test, since CTest runs the tests of this program at once.
std::string fileForThisTest(const char* suffix) {
    return std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + suffix;
}

StlModel modelOf(const std::vector<Facet>& facets) {
    const std::string path = fixtures::writeFile(
        fileForThisTest("-in.stl"), StlEncoder::binary(facets, uint32_t(facets.size())));
    StlModel model;
    EXPECT_TRUE(model.read(path.c_str()));
    return model;
}

struct Repaired {
    MeshRepairReport report;
    RepairedMesh mesh;
    MeshHealth health;  // of the written file, read back
    double volume = 0;
};

// Repairs, writes and reads back, as stltool repair and check do.
Repaired repaired(const std::vector<Facet>& facets, const MeshRepairOptions& options = {}) {
    Repaired result;
    const StlModel input = modelOf(facets);
    EXPECT_TRUE(repairMesh(input, options, result.mesh, result.report));
    // Taking the model's mesh repairs it alike and leaves the model empty.
    StlModel taken = modelOf(facets);
    RepairedMesh fromTaken;
    MeshRepairReport takenReport;
    EXPECT_TRUE(repairMesh(std::move(taken), options, fromTaken, takenReport));
    EXPECT_EQ(fromTaken.indices, result.mesh.indices);
    EXPECT_EQ(taken.indexCount(), 0u);
    const std::string path = testing::TempDir() + fileForThisTest("-out.stl");
    std::string errorText;
    EXPECT_TRUE(saveStlFacets(path.c_str(), result.mesh.facetArrays(), {}, errorText));
    StlModel back;
    EXPECT_TRUE(back.read(path.c_str()));
    EXPECT_TRUE(checkMeshHealth(back, result.health));
    result.volume = measureModel(back).volume;
    // The repair's own check of its result is the check of the file written.
    const MeshHealth& own = result.report.after;
    EXPECT_EQ(own.triangleCount, result.health.triangleCount);
    EXPECT_EQ(own.edgeCount, result.health.edgeCount);
    EXPECT_EQ(own.boundaryEdges, result.health.boundaryEdges);
    EXPECT_EQ(own.nonManifoldEdges, result.health.nonManifoldEdges);
    EXPECT_EQ(own.inconsistentEdges, result.health.inconsistentEdges);
    EXPECT_EQ(own.degenerateTriangles, result.health.degenerateTriangles);
    EXPECT_EQ(own.duplicateTriangles, result.health.duplicateTriangles);
    return result;
}

Facet reversed(Facet facet) {
    std::swap(facet.corners[1], facet.corners[2]);
    return facet;
}

std::vector<Facet> cube(float half = 1.0f, Float3 centre = {0, 0, 0}) {
    std::vector<Facet> facets = fixtures::cubeFacets(half);
    for (Facet& facet : facets)
        for (Float3& c : facet.corners) c = Float3{c.x + centre.x, c.y + centre.y, c.z + centre.z};
    return facets;
}

std::vector<Facet> plus(std::vector<Facet> facets, const std::vector<Facet>& more) {
    facets.insert(facets.end(), more.begin(), more.end());
    return facets;
}

std::vector<Facet> insideOut(std::vector<Facet> facets) {
    for (Facet& facet : facets) facet = reversed(facet);
    return facets;
}

Float3 at(float x, float y, float z) {
    return Float3{x, y, z};
}

// A closed box over the square [-1, 1]^2 whose top is the saddle
// z = 1 + 1.5 x y on an n x n grid and whose bottom is flat at z = -1, wound
// outward.
std::vector<Facet> saddleBox(int n) {
    auto x = [n](int i) { return -1.0f + 2.0f * float(i) / float(n); };
    auto top = [&](int i, int j) { return at(x(i), x(j), 1.0f + 1.5f * x(i) * x(j)); };
    auto bottom = [&](int i, int j) { return at(x(i), x(j), -1.0f); };
    std::vector<Facet> facets;
    const Float3 none{0, 0, 0};
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            facets.push_back({none, {top(i, j), top(i + 1, j), top(i + 1, j + 1)}});
            facets.push_back({none, {top(i, j), top(i + 1, j + 1), top(i, j + 1)}});
            facets.push_back({none, {bottom(i, j), bottom(i + 1, j + 1), bottom(i + 1, j)}});
            facets.push_back({none, {bottom(i, j), bottom(i, j + 1), bottom(i + 1, j + 1)}});
        }
    // The rim counter-clockwise seen from above; the walls hang to its right.
    std::vector<std::pair<int, int>> rim;
    for (int i = 0; i < n; ++i) rim.push_back({i, 0});
    for (int j = 0; j < n; ++j) rim.push_back({n, j});
    for (int i = n; i > 0; --i) rim.push_back({i, n});
    for (int j = n; j > 0; --j) rim.push_back({0, j});
    for (size_t k = 0; k < rim.size(); ++k) {
        const auto [pi, pj] = rim[k];
        const auto [qi, qj] = rim[(k + 1) % rim.size()];
        facets.push_back({none, {bottom(pi, pj), bottom(qi, qj), top(qi, qj)}});
        facets.push_back({none, {bottom(pi, pj), top(qi, qj), top(pi, pj)}});
    }
    return facets;
}

// The saddle box without the four top cells around its centre: a hole of
// eight edges whose corners rise and fall around it.
std::vector<Facet> saddleBoxWithHole() {
    std::vector<Facet> facets = saddleBox(4);
    std::vector<Facet> kept;
    for (const Facet& facet : facets) {
        bool nearCentre = facet.corners[0].z > -1.0f;
        for (const Float3& c : facet.corners)
            nearCentre = nearCentre && std::fabs(c.x) <= 0.5f && std::fabs(c.y) <= 0.5f;
        if (!nearCentre) kept.push_back(facet);
    }
    return kept;
}

struct DefectCase {
    const char* name;
    std::function<std::vector<Facet>()> broken;
    double intactVolume;  // 0: the intact saddle box's
};

const double kCubeVolume = 8.0;

std::vector<DefectCase> defectCases() {
    return {
        {"one facet flipped",
         [] {
             std::vector<Facet> facets = cube();
             facets[3] = reversed(facets[3]);
             return facets;
         },
         kCubeVolume},
        {"the first facet flipped",
         [] {
             std::vector<Facet> facets = cube();
             facets[0] = reversed(facets[0]);
             return facets;
         },
         kCubeVolume},
        {"one facet missing",
         [] {
             std::vector<Facet> facets = cube();
             facets.erase(facets.begin() + 4);
             return facets;
         },
         kCubeVolume},
        {"a face missing",
         [] {
             std::vector<Facet> facets = cube();
             facets.erase(facets.begin() + 6, facets.begin() + 8);
             return facets;
         },
         kCubeVolume},
        {"a facet twice", [] { return plus(cube(), {cube()[5]}); }, kCubeVolume},
        {"a facet twice, the copy reversed", [] { return plus(cube(), {reversed(cube()[5])}); },
         kCubeVolume},
        {"a zero-area sliver on an edge",
         [] {
             const Float3 a = cube()[0].corners[0], b = cube()[0].corners[1];
             const Float3 middle{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
             return plus(cube(), {{{0, 0, 0}, {a, b, middle}}});
         },
         kCubeVolume},
        {"a facet collapsed to a line",
         [] {
             const Float3 a = cube()[0].corners[0], b = cube()[0].corners[1];
             return plus(cube(), {{{0, 0, 0}, {a, b, a}}});
         },
         kCubeVolume},
        {"inside out", [] { return insideOut(cube()); }, kCubeVolume},
        {"two parts, one inside out",
         [] {
             return plus(cube(), insideOut(cube(0.5f, {4, 0, 0})));
         },
         kCubeVolume + 1.0},
        {"a saddle-shaped hole", saddleBoxWithHole, 0},
    };
}

TEST(MeshRepair, EveryGeneratedDefectIsRepairedToASoundSolidOfTheIntactVolume) {
    const double saddleVolume = measureModel(modelOf(saddleBox(4))).volume;
    for (const DefectCase& defect : defectCases()) {
        const std::vector<Facet> broken = defect.broken();
        const StlModel input = modelOf(broken);
        MeshHealth before;
        ASSERT_TRUE(checkMeshHealth(input, before));
        const double intact = defect.intactVolume ? defect.intactVolume : saddleVolume;
        const double tolerance = defect.intactVolume ? 1e-6 : 0.02 * saddleVolume;
        ASSERT_TRUE(!before.isSound() || before.degenerateTriangles > 0 ||
                    std::fabs(measureModel(input).volume - intact) > tolerance)
            << defect.name;
        const Repaired result = repaired(broken);
        EXPECT_TRUE(result.health.isSound()) << defect.name;
        EXPECT_TRUE(result.report.after.isSound()) << defect.name;
        EXPECT_EQ(result.health.disagreeingNormals, 0u) << defect.name;
        EXPECT_EQ(result.health.degenerateTriangles, 0u) << defect.name;
        EXPECT_EQ(result.health.duplicateTriangles, 0u) << defect.name;
        EXPECT_NEAR(result.volume, intact, tolerance) << defect.name;
    }
}

// The fill of the saddle follows the surface: every new facet faces up, as
// the top around it does, and none is a sliver folded over another.
TEST(MeshRepair, SaddleHoleFillFacesTheWayTheSurfaceAroundItDoes) {
    const Repaired result = repaired(saddleBoxWithHole());
    ASSERT_EQ(result.report.holesFilled, 1u);
    ASSERT_EQ(result.report.facetsAdded, 6u);  // eight corners, no new one
    for (uint32_t t = result.mesh.triangleCount() - 6; t < result.mesh.triangleCount(); ++t)
        EXPECT_GT(result.mesh.facetNormals[t].z, 0.3f) << t;
}

TEST(MeshRepair, SoundMeshGoesThroughUnchanged) {
    for (const std::vector<Facet>& facets :
         {MeshGenerator::torus(12, 9), cube(0.7f, {0.1f, -2.2f, 10.01f}), saddleBox(3)}) {
        const StlModel input = modelOf(facets);
        RepairedMesh mesh;
        MeshRepairReport report;
        ASSERT_TRUE(repairMesh(input, {}, mesh, report));
        EXPECT_FALSE(report.changedAnything());
        ASSERT_EQ(mesh.triangleCount(), facets.size());
        for (uint32_t t = 0; t < mesh.triangleCount(); ++t) {
            for (int k = 0; k < 3; ++k) {
                const Float3 written = mesh.positions[mesh.indices[3 * t + k]];
                EXPECT_EQ(written.x, facets[t].corners[k].x);
                EXPECT_EQ(written.y, facets[t].corners[k].y);
                EXPECT_EQ(written.z, facets[t].corners[k].z);
            }
            EXPECT_EQ(mesh.facetNormals[t].x, input.getFaceNormals()[t].x);
            EXPECT_EQ(mesh.facetNormals[t].y, input.getFaceNormals()[t].y);
            EXPECT_EQ(mesh.facetNormals[t].z, input.getFaceNormals()[t].z);
        }
    }
}

// What cannot be decided stays as it is and is reported.
TEST(MeshRepair, NonManifoldEdgesAndHolesOverTheLimitAreReportedNotGuessed) {
    // A fin on one of the cube's edges: that edge has three facets.
    const Float3 a = cube()[0].corners[0], b = cube()[0].corners[1];
    const Facet fin{{0, 0, 0}, {a, b, at(3, 3, 3)}};
    const Repaired finned = repaired(plus(cube(), {fin}));
    EXPECT_EQ(finned.report.after.nonManifoldEdges, 1u);
    EXPECT_EQ(finned.mesh.triangleCount(), 13u);
    EXPECT_FALSE(finned.health.isSound());

    std::vector<Facet> open = cube();
    open.erase(open.begin() + 6, open.begin() + 8);
    MeshRepairOptions triangles;
    triangles.maxHoleEdges = 3;
    const Repaired limited = repaired(open, triangles);
    EXPECT_EQ(limited.report.holesTooLarge, 1u);
    EXPECT_EQ(limited.report.holesFilled, 0u);
    EXPECT_EQ(limited.health.boundaryEdges, 4u);
    EXPECT_FALSE(limited.report.after.isSound());
}

// A zero-area facet or a copy that holds the surface together stays: taking
// it out would open edges that only it closes.
TEST(MeshRepair, RemovalsNeverOpenTheSurface) {
    // The cube's first facet split at the middle of its first edge, the
    // sliver between the halves and the side facet across that edge.
    std::vector<Facet> tJunction = cube();
    const Facet first = tJunction[0];
    const Float3 a = first.corners[0], b = first.corners[1], c = first.corners[2];
    const Float3 m{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
    tJunction[0] = {first.normal, {a, m, c}};
    tJunction.push_back({first.normal, {m, b, c}});
    tJunction.push_back({{0, 0, 0}, {a, b, m}});
    const Facet lone{{0, 0, 1}, {at(0, 0, 0), at(1, 0, 0), at(0, 1, 0)}};
    for (const std::vector<Facet>& facets : {tJunction, std::vector<Facet>{lone, reversed(lone)}}) {
        MeshHealth before;
        ASSERT_TRUE(checkMeshHealth(modelOf(facets), before));
        ASSERT_TRUE(before.isSound());
        const Repaired result = repaired(facets);
        EXPECT_EQ(result.mesh.triangleCount(), facets.size());
        EXPECT_TRUE(result.health.isSound());
    }
}

// A cavity faces inward; only a part that nothing encloses is turned.
TEST(MeshRepair, EnclosedInsideOutPartIsACavityAndKeepsItsSide) {
    const Repaired hollow = repaired(plus(cube(), insideOut(cube(0.5f))));
    EXPECT_EQ(hollow.report.componentsTurnedOutward, 0u);
    EXPECT_EQ(hollow.report.facetsFlipped, 0u);
    EXPECT_NEAR(hollow.volume, kCubeVolume - 1.0, 1e-9);
}

TEST(MeshRepair, OptionalStepsMergeCracksAndRemoveSmallParts) {
    // One corner of the top face sits a hair away from where the sides have
    // it: a crack that only a merge closes.
    std::vector<Facet> cracked = cube();
    const Float3 corner = cracked[0].corners[0];
    for (int f = 0; f < 2; ++f)
        for (Float3& c : cracked[f].corners)
            if (c.x == corner.x && c.y == corner.y && c.z == corner.z) c.x += 1e-5f;
    MeshRepairOptions merge;
    merge.tolerance = 1e-4f;
    merge.maxHoleEdges = 0;
    const Repaired merged = repaired(cracked, merge);
    EXPECT_EQ(merged.report.verticesMerged, 1u);
    EXPECT_TRUE(merged.health.isSound());

    const Facet stray{{0, 0, 1}, {at(5, 5, 5), at(6, 5, 5), at(5, 6, 5)}};
    MeshRepairOptions small;
    small.smallComponentFacets = 2;
    const Repaired cleaned = repaired(plus(cube(), {stray}), small);
    EXPECT_EQ(cleaned.report.smallComponentsRemoved, 1u);
    EXPECT_EQ(cleaned.report.smallComponentFacetsRemoved, 1u);
    EXPECT_TRUE(cleaned.health.isSound());
}

// Soups of random facets from a small pool of positions, NaNs and
// infinities among them: the repair ends, its result is a mesh, its report
// is the check of that mesh, and no count that decides soundness grows.
TEST(MeshRepair, RandomSoupsRepairIntoWellFormedMeshesThatCheckNoWorse) {
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        const StlModel input = modelOf(MeshGenerator::randomSoup(seed, 300));
        MeshHealth before;
        ASSERT_TRUE(checkMeshHealth(input, before));
        RepairedMesh mesh;
        MeshRepairReport report;
        ASSERT_TRUE(repairMesh(input, {}, mesh, report));
        ASSERT_EQ(mesh.facetNormals.size(), mesh.triangleCount());
        for (uint32_t index : mesh.indices) ASSERT_LT(index, mesh.positions.size());
        MeshHealth after;
        ASSERT_TRUE(checkMeshHealth(reinterpret_cast<const float*>(mesh.positions.data()),
                                    uint32_t(mesh.positions.size()), mesh.indices.data(),
                                    uint32_t(mesh.indices.size()), mesh.facetNormals.data(),
                                    mesh.triangleCount(), after));
        EXPECT_EQ(report.after.triangleCount, after.triangleCount);
        EXPECT_EQ(report.after.edgeCount, after.edgeCount);
        EXPECT_EQ(report.after.boundaryEdges, after.boundaryEdges);
        EXPECT_EQ(report.after.nonManifoldEdges, after.nonManifoldEdges);
        EXPECT_EQ(report.after.inconsistentEdges, after.inconsistentEdges);
        EXPECT_EQ(report.after.duplicateTriangles, after.duplicateTriangles);
        EXPECT_EQ(report.after.disagreeingNormals, after.disagreeingNormals);
        EXPECT_LE(after.boundaryEdges, before.boundaryEdges);
        EXPECT_LE(after.nonManifoldEdges, before.nonManifoldEdges);
        EXPECT_LE(after.inconsistentEdges, before.inconsistentEdges);
    }
}

bool sameBytes(const void* a, const void* b, size_t bytes) {
    return bytes == 0 || std::memcmp(a, b, bytes) == 0;
}

// Read by position, a file repairs to the very mesh its model repairs to:
// the same positions bit for bit (-0 stays -0 where the model keeps it),
// triangles, normals and report. The defects, sound meshes with signed zeros
// and soups with NaNs and infinities.
TEST(MeshRepair, AMeshReadByPositionRepairsAsItsModelDoes) {
    std::vector<std::vector<Facet>> inputs;
    for (const DefectCase& defect : defectCases()) inputs.push_back(defect.broken());
    // Corners on the planes x, y or z = 0, every other one there at -0.
    std::vector<Facet> signedZeros = cube(1.0f, {1, 1, 1});
    for (size_t t = 0; t < signedZeros.size(); ++t) {
        for (size_t k = 0; k < 3; ++k) {
            Float3& c = signedZeros[t].corners[k];
            for (float* v : {&c.x, &c.y, &c.z})
                if (*v == 0.0f && (t + k) % 2) *v = -0.0f;
        }
    }
    inputs.push_back(signedZeros);
    inputs.push_back(plus(signedZeros, {reversed(signedZeros[7])}));
    for (uint64_t seed = 1; seed <= 10; ++seed)
        inputs.push_back(MeshGenerator::randomSoup(seed, 300));
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string path = fixtures::writeFile(
            fileForThisTest("-in.stl"), StlEncoder::binary(inputs[i], uint32_t(inputs[i].size())));
        StlModel model;
        ASSERT_TRUE(model.read(path.c_str()));
        PositionMesh mesh;
        std::string error;
        ASSERT_TRUE(
            readPositionMesh([&](StlModel& into) { return into.read(path.c_str()); }, mesh, error));
        RepairedMesh fromModel, fromMesh;
        MeshRepairReport modelReport, meshReport;
        ASSERT_TRUE(repairMesh(std::move(model), {}, fromModel, modelReport));
        ASSERT_TRUE(repairMesh(std::move(mesh), {}, fromMesh, meshReport));
        EXPECT_TRUE(mesh.indices.empty() && mesh.vertices.empty() && mesh.faceNormals.empty());
        EXPECT_EQ(fromMesh.indices, fromModel.indices);
        ASSERT_EQ(fromMesh.positions.size(), fromModel.positions.size());
        EXPECT_TRUE(sameBytes(fromMesh.positions.data(), fromModel.positions.data(),
                              fromMesh.positions.size() * sizeof(Float3)));
        ASSERT_EQ(fromMesh.facetNormals.size(), fromModel.facetNormals.size());
        EXPECT_TRUE(sameBytes(fromMesh.facetNormals.data(), fromModel.facetNormals.data(),
                              fromMesh.facetNormals.size() * sizeof(Float3)));
        EXPECT_EQ(meshReport.facetsFlipped, modelReport.facetsFlipped);
        EXPECT_EQ(meshReport.normalsRecomputed, modelReport.normalsRecomputed);
        EXPECT_EQ(meshReport.degenerateFacetsRemoved, modelReport.degenerateFacetsRemoved);
        EXPECT_EQ(meshReport.duplicateFacetsRemoved, modelReport.duplicateFacetsRemoved);
        EXPECT_EQ(meshReport.holesFilled, modelReport.holesFilled);
        EXPECT_EQ(meshReport.after.boundaryEdges, modelReport.after.boundaryEdges);
        EXPECT_EQ(meshReport.after.inconsistentEdges, modelReport.after.inconsistentEdges);
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include <stlmesh/MeshHealth.h>
#include <stlmesh/StlModel.h>

#include "CubeFixture.h"
#include "MeshGenerator.h"
#include "StlEncoder.h"
#include "StlFixtures.h"

using stlmesh::checkMeshHealth;
using stlmesh::Float3;
using stlmesh::Float3Less;
using stlmesh::hasNaN;
using stlmesh::MeshHealth;
using stlmesh::StlModel;

namespace {

// Through a binary file and the read, as stltool checks a file: the weld
// splits the cube's corners by normal, and the check must join them again.
MeshHealth healthOf(const std::vector<Facet>& facets) {
    const std::string path =
        fixtures::writeFile("mesh.stl", StlEncoder::binary(facets, uint32_t(facets.size())));
    StlModel model;
    EXPECT_TRUE(model.read(path.c_str()));
    MeshHealth health;
    EXPECT_TRUE(checkMeshHealth(model, health));
    return health;
}

std::vector<Facet> cube() {
    return fixtures::cubeFacets(1.0f);
}

Facet reversed(Facet facet) {
    std::swap(facet.corners[1], facet.corners[2]);
    return facet;
}

Facet withNormal(Facet facet, Float3 normal) {
    facet.normal = normal;
    return facet;
}

std::vector<Facet> cubeWithoutFirstFace() {
    std::vector<Facet> facets = cube();
    facets.erase(facets.begin(), facets.begin() + 2);
    return facets;
}

std::vector<Facet> cubeWithFirstFaceFlipped(bool normalsFollow) {
    std::vector<Facet> facets = cube();
    for (int i = 0; i < 2; ++i) {
        facets[i] = reversed(facets[i]);
        if (normalsFollow) {
            const Float3 n = facets[i].normal;
            facets[i].normal = Float3{-n.x, -n.y, -n.z};
        }
    }
    return facets;
}

std::vector<Facet> plus(std::vector<Facet> facets, const std::vector<Facet>& more) {
    facets.insert(facets.end(), more.begin(), more.end());
    return facets;
}

const Float3 up{0, 0, 1};

// Three triangles fanned around the edge from (0,0,0) to (1,0,0).
std::vector<Facet> threeOnOneEdge() {
    return {{up, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
            {up, {{1, 0, 0}, {0, 0, 0}, {0, -1, 0}}},
            {{0, -1, 0}, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}}};
}

std::vector<Facet> allNormalsZero(std::vector<Facet> facets) {
    for (Facet& facet : facets) facet.normal = Float3{0, 0, 0};
    return facets;
}

struct HealthCase {
    const char* name;
    std::vector<Facet> facets;
    MeshHealth expected;
    bool sound;
};

// triangles, edges, boundary, non-manifold, inconsistent, degenerate,
// duplicate, disagreeing normals
std::vector<HealthCase> healthCases() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {
        {"closed cube", cube(), {12, 18, 0, 0, 0, 0, 0, 0}, true},
        {"cube without one face: its four sides open, its diagonal gone",
         cubeWithoutFirstFace(),
         {10, 17, 4, 0, 0, 0, 0, 0},
         false},
        {"cube with one face wound the other way, normals as before",
         cubeWithFirstFaceFlipped(false),
         {12, 18, 0, 0, 4, 0, 0, 2},
         false},
        {"cube with one face wound the other way, normals turned too",
         cubeWithFirstFaceFlipped(true),
         {12, 18, 0, 0, 4, 0, 0, 0},
         false},
        {"three triangles on one edge", threeOnOneEdge(), {3, 7, 6, 1, 0, 0, 0, 0}, false},
        {"zero-area triangle on a line keeps its edges",
         {{up, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}},
         {1, 3, 3, 0, 0, 1, 0, 0},
         false},
        {"collapsed triangle has no edges",
         {{up, {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}}},
         {1, 0, 0, 0, 0, 1, 0, 0},
         false},
        {"cube with a facet repeated the other way round",
         plus(cube(), {reversed(cube()[5])}),
         {13, 18, 0, 3, 0, 0, 1, 1},
         false},
        {"triangle and its copy the other way round: closed, each edge used twice",
         {cube()[0], reversed(cube()[0])},
         {2, 3, 0, 0, 0, 0, 1, 1},
         true},
        {"zero normals say nothing", allNormalsZero(cube()), {12, 18, 0, 0, 0, 0, 0, 0}, true},
        {"normal in the triangle's plane disagrees",
         {withNormal(cube()[0], Float3{0, 1, 0})},
         {1, 3, 3, 0, 0, 0, 0, 1},
         false},
        {"NaN corner joins nothing",
         {{up, {{0, 0, 0}, {1, 0, 0}, {nan, 1, 0}}}, {up, {{1, 0, 0}, {0, 0, 0}, {nan, 1, 0}}}},
         {2, 5, 4, 0, 0, 0, 0, 0},
         false},
        {"no triangles: nothing enclosed", {}, {0, 0, 0, 0, 0, 0, 0, 0}, false},
    };
}

void expectHealth(const MeshHealth& actual, const MeshHealth& expected) {
    EXPECT_EQ(actual.triangleCount, expected.triangleCount);
    EXPECT_EQ(actual.edgeCount, expected.edgeCount);
    EXPECT_EQ(actual.boundaryEdges, expected.boundaryEdges);
    EXPECT_EQ(actual.nonManifoldEdges, expected.nonManifoldEdges);
    EXPECT_EQ(actual.inconsistentEdges, expected.inconsistentEdges);
    EXPECT_EQ(actual.degenerateTriangles, expected.degenerateTriangles);
    EXPECT_EQ(actual.duplicateTriangles, expected.duplicateTriangles);
    EXPECT_EQ(actual.disagreeingNormals, expected.disagreeingNormals);
}

TEST(MeshHealth, HandBuiltMeshesGiveTheirKnownAnswers) {
    for (const HealthCase& healthCase : healthCases()) {
        SCOPED_TRACE(healthCase.name);
        const MeshHealth health = healthOf(healthCase.facets);
        expectHealth(health, healthCase.expected);
        EXPECT_EQ(health.isSound(), healthCase.sound);
    }
}

// -0 and +0 are one position, as in the weld: a cube squashed onto x = 0,
// with every other facet writing the zero with a sign, is the same mesh as
// with plain zeros.
TEST(MeshHealth, SignedZerosAreOnePosition) {
    std::vector<Facet> mixed = cube(), plain = cube();
    for (size_t i = 0; i < mixed.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            if (mixed[i].corners[c].x != 1.0f) continue;
            mixed[i].corners[c].x = i % 2 ? -0.0f : 0.0f;
            plain[i].corners[c].x = 0.0f;
        }
    }
    const MeshHealth health = healthOf(mixed);
    expectHealth(health, healthOf(plain));
    EXPECT_EQ(health.boundaryEdges, 0u);
}

// Big enough for many chunks, buckets and threads in every weld; a torus
// is closed, and cutting out one row of quads opens two rings of edges.
TEST(MeshHealth, LargeTorusIsSoundUntilARowIsCut) {
    const uint32_t rings = 300, segments = 400;
    std::vector<Facet> soup = MeshGenerator::torus(rings, segments);
    StlModel model;
    const std::string whole = fixtures::writeFile("torus.stl", StlEncoder::binary(soup));
    ASSERT_TRUE(model.read(whole.c_str()));
    MeshHealth health;
    ASSERT_TRUE(checkMeshHealth(model, health));
    expectHealth(health, {rings * segments * 2, rings * segments * 3, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(health.isSound());

    soup.erase(soup.begin(), soup.begin() + 2 * segments);
    const std::string cut = fixtures::writeFile("cut.stl", StlEncoder::binary(soup));
    ASSERT_TRUE(model.read(cut.c_str()));
    ASSERT_TRUE(checkMeshHealth(model, health));
    EXPECT_EQ(health.boundaryEdges, 2 * segments);
    EXPECT_EQ(health.nonManifoldEdges + health.inconsistentEdges, 0u);
}

// Counted on the arrays, without a file: the facet normals come from the
// caller, and only whole triangles count.
TEST(MeshHealth, ArraysWithSurplusCornersCountWholeTrianglesOnly) {
    const float vertices[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5};
    const uint32_t indices[] = {0, 1, 2, 3};
    const Float3 normals[] = {{0, 0, -1}};
    MeshHealth health;
    ASSERT_TRUE(checkMeshHealth(vertices, 4, indices, 4, normals, 1, health));
    expectHealth(health, {1, 3, 3, 0, 0, 0, 0, 1});
}

// The edge and duplicate counts as plainly as they can be written: ordered
// maps over positions, edges and corner sets.
MeshHealth edgesByOrderedMaps(const StlModel& model) {
    std::map<Float3, uint32_t, Float3Less> positionIds;
    std::vector<uint32_t> idOfVertex;
    for (uint32_t v = 0; v < model.vertexCount(); ++v) {
        const float* p = model.vertexData() + 3 * v;
        // -0 and +0 are one key; a NaN is a position of its own.
        const Float3 key{p[0] + 0.0f, p[1] + 0.0f, p[2] + 0.0f};
        const uint32_t fresh = uint32_t(positionIds.size() + idOfVertex.size());
        idOfVertex.push_back(hasNaN(key) ? fresh : positionIds.emplace(key, fresh).first->second);
    }
    struct Uses {
        int total = 0, upward = 0;
    };
    std::map<std::pair<uint32_t, uint32_t>, Uses> edges;
    std::set<std::array<uint32_t, 3>> cornerSets;
    MeshHealth health;
    health.triangleCount = model.triangleCount();
    for (uint32_t t = 0; t < model.triangleCount(); ++t) {
        std::array<uint32_t, 3> ids;
        for (int k = 0; k < 3; ++k) ids[k] = idOfVertex[model.indexData()[3 * t + k]];
        std::array<uint32_t, 3> sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        health.duplicateTriangles += !cornerSets.insert(sorted).second;
        if (sorted[0] == sorted[1] || sorted[1] == sorted[2]) continue;
        for (int k = 0; k < 3; ++k) {
            const uint32_t from = ids[k], to = ids[(k + 1) % 3];
            Uses& uses = edges[{std::min(from, to), std::max(from, to)}];
            ++uses.total;
            uses.upward += from < to;
        }
    }
    for (const auto& [edge, uses] : edges) {
        ++health.edgeCount;
        health.boundaryEdges += uses.total == 1;
        health.nonManifoldEdges += uses.total > 2;
        health.inconsistentEdges += uses.total == 2 && uses.upward != 1;
    }
    return health;
}

// Random soups from small pools of positions and normals, with signed zeros,
// NaNs and infinities: many shared, non-manifold, collapsed and repeated
// triangles, and corners split by normal that must join again.
TEST(MeshHealth, EdgesAndDuplicatesMatchOrderedMapsOnRandomSoups) {
    for (const uint64_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        std::vector<Facet> soup = MeshGenerator::randomSoup(seed, 20000 * seed);
        // Some again, their corners turned round.
        for (size_t i = 0; i < 100; ++i) {
            Facet again = soup[i * 7];
            std::rotate(again.corners, again.corners + 1, again.corners + 3);
            soup.push_back(again);
        }
        const std::string path = fixtures::writeFile("soup.stl", StlEncoder::binary(soup));
        StlModel model;
        ASSERT_TRUE(model.read(path.c_str()));
        MeshHealth health;
        ASSERT_TRUE(checkMeshHealth(model, health));
        MeshHealth expected = edgesByOrderedMaps(model);
        expected.degenerateTriangles = health.degenerateTriangles;
        expected.disagreeingNormals = health.disagreeingNormals;
        expectHealth(health, expected);
        EXPECT_GT(health.nonManifoldEdges, 0u);
        EXPECT_GT(health.duplicateTriangles, 0u);
    }
}

}  // namespace

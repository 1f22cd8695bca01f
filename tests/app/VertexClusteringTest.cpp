/*
 * Checks the reduction of a mesh to about a target number of triangles. Generated facets are first
 * turned into an indexed model, which is then clustered into a second model. The result is judged
 * by its triangle count, its indices and normals, and by how near its area and volume stay to the
 * source's. Runs that cannot give a level must return false and leave the output model as it was.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>
#include <vector>

#include <stlmesh/ModelMeasures.h>
#include <stlmesh/StlModel.h>

#include "MeshGenerator.h"
#include "VertexClustering.h"

using stlmesh::StlModel;

namespace {

// The soup welded as a read welds it.
StlModel modelOf(const std::vector<Facet>& facets) {
    // Each corner gets a vertex of its own and a copy of the facet's normal, so the indices just
    // count up: two facets give 0 to 5. Shared corners are joined only by buildIndexedMesh.
    std::vector<float> positions, normals;
    std::vector<uint32_t> indices;
    for (const Facet& facet : facets) {
        for (const stlmesh::Float3& corner : facet.corners) {
            indices.push_back(uint32_t(indices.size()));
            positions.insert(positions.end(), {corner.x, corner.y, corner.z});
            normals.insert(normals.end(), {facet.normal.x, facet.normal.y, facet.normal.z});
        }
    }
    StlModel model;
    const uint32_t corners = uint32_t(indices.size());
    model.setMesh(positions.data(), corners, normals.data(), corners, indices.data(), corners);
    model.buildIndexedMesh();
    return model;
}

// The faces of the box count as inside. A NaN coordinate fails every comparison and so counts as
// outside.
bool inside(const stlmesh::BoundingBox& box, const float* p) {
    return p[0] >= box.minX && p[0] <= box.maxX && p[1] >= box.minY && p[1] <= box.maxY &&
           p[2] >= box.minZ && p[2] <= box.maxZ;
}

TEST(VertexClustering, GivesAboutTheTargetOfDistinctTrianglesOnTheSameSurface) {
    const StlModel model = modelOf(MeshGenerator::torusOfAbout(60000));
    for (const uint32_t target : {2000u, 8000u}) {
        SCOPED_TRACE(target);
        StlModel level;
        const std::atomic<bool> cancelled{false};
        ASSERT_TRUE(clusterVertices(model, target, cancelled, level));
        // The target is approximate: for 2000, any count from 1001 to 4000 passes.
        EXPECT_GT(level.triangleCount(), target / 2);
        EXPECT_LE(level.triangleCount(), 2 * target);

        std::set<std::tuple<uint32_t, uint32_t, uint32_t>> triangles;
        const uint32_t* index = level.indexData();
        for (uint32_t t = 0; t < level.triangleCount(); ++t) {
            const uint32_t a = index[3 * t], b = index[3 * t + 1], c = index[3 * t + 2];
            // Checked before the vertex data is used; an index equal to the vertex count is
            // already out of range.
            ASSERT_LT(std::max({a, b, c}), level.vertexCount());
            EXPECT_TRUE(a != b && b != c && a != c);
            // One turning sense, one triangle: the same cells once.
            const uint32_t first = std::min({a, b, c});
            // Rotates the smallest index to the front without changing the turning sense: (5, 2,
            // 9) and (9, 5, 2) both become (2, 9, 5), while the reverse side (2, 5, 9) keeps a key
            // of its own.
            const auto key = first == a   ? std::make_tuple(a, b, c)
                             : first == b ? std::make_tuple(b, c, a)
                                          : std::make_tuple(c, a, b);
            EXPECT_TRUE(triangles.insert(key).second);
        }
        for (uint32_t v = 0; v < level.vertexCount(); ++v) {
            EXPECT_TRUE(inside(model.bounds(), level.vertexData() + 3 * size_t(v)));
            const float* n = level.normalData() + 3 * size_t(v);
            EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0, 1e-5);
        }
        // The same closed surface, a little inside it where it curves.
        const stlmesh::ModelMeasures full = stlmesh::measureModel(model);
        const stlmesh::ModelMeasures coarse = stlmesh::measureModel(level);
        // Ratios, so the tolerance of a tenth does not depend on the model's size.
        EXPECT_NEAR(coarse.surfaceArea / full.surfaceArea, 1.0, 0.1);
        EXPECT_NEAR(coarse.volume / full.volume, 1.0, 0.1);
    }
}

TEST(VertexClustering, GivesNothingWhenCancelledEmptyOrNotFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const StlModel torus = modelOf(MeshGenerator::torusOfAbout(2000));
    std::vector<Facet> nanSoup = MeshGenerator::torusOfAbout(200);
    // One bad corner in each facet is enough to leave no triangle with finite coordinates
    // throughout.
    for (Facet& facet : nanSoup) facet.corners[1].x = nan;
    const StlModel notFinite = modelOf(nanSoup);
    const StlModel empty;

    const struct {
        const char* name;
        // A reference, so the models above must outlive the table.
        const StlModel& model;
        bool cancelled;
    } cases[] = {
        {"cancelled", torus, true},
        {"no triangles", empty, false},
        {"a coordinate in every triangle not finite", notFinite, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with a small mesh in the output, so a failed call that cleared or replaced it
        // would change the count.
        StlModel level = modelOf(MeshGenerator::torusOfAbout(20));
        const uint32_t before = level.triangleCount();
        // Set before the call, so the cancelled case does not depend on timing between threads.
        const std::atomic<bool> cancelled{c.cancelled};
        EXPECT_FALSE(clusterVertices(c.model, 100, cancelled, level));
        EXPECT_EQ(level.triangleCount(), before);
    }
}

}  // namespace

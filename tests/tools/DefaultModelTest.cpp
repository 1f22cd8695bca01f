// The default model as the build ships it, read back through the model.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

#include <stlmesh/MeshMeasures.h>
#include <stlmesh/StlModel.h>

using stlmesh::computeVolume;
using stlmesh::Float3;
using stlmesh::Float3Less;
using stlmesh::StlModel;

namespace {

Float3 positionOf(const StlModel& model, uint32_t vertex) {
    const float* p = model.vertexData() + 3 * size_t(vertex);
    return {p[0], p[1], p[2]};
}

struct EdgeLess {
    bool operator()(const std::pair<Float3, Float3>& a, const std::pair<Float3, Float3>& b) const {
        Float3Less less;
        if (less(a.first, b.first)) return true;
        if (less(b.first, a.first)) return false;
        return less(a.second, b.second);
    }
};

TEST(DefaultModel, IsAClosedOutwardSolidOfFiftyThousandTriangles) {
    StlModel model;
    ASSERT_TRUE(model.read(DEFAULT_MODEL_PATH));
    ASSERT_EQ(model.triangleCount(), 50000u);

    // Closed and consistently wound: every edge, taken between positions, is
    // walked exactly once in each direction.
    std::map<std::pair<Float3, Float3>, int, EdgeLess> edgeUses;
    const uint32_t* indices = model.indexData();
    for (uint32_t t = 0; t < model.triangleCount(); ++t) {
        for (int c = 0; c < 3; ++c) {
            const Float3 from = positionOf(model, indices[3 * t + c]);
            const Float3 to = positionOf(model, indices[3 * t + (c + 1) % 3]);
            ++edgeUses[{from, to}];
        }
    }
    int unmatched = 0;
    for (const auto& edge : edgeUses) {
        const auto reverse = edgeUses.find({edge.first.second, edge.first.first});
        if (edge.second != 1 || reverse == edgeUses.end() || reverse->second != 1) ++unmatched;
    }
    EXPECT_EQ(unmatched, 0);

    EXPECT_GT(computeVolume(model.vertexData(), indices, model.indexCount()), 2.0);
}

TEST(DefaultModel, HasFlatRegionsThatWeldAndCurvedOnesThatShade) {
    StlModel model;
    ASSERT_TRUE(model.read(DEFAULT_MODEL_PATH));
    int flatVertices = 0;
    std::set<Float3, Float3Less> distinctNormals;
    for (uint32_t v = 0; v < model.normalCount(); ++v) {
        const float* n = model.normalData() + 3 * size_t(v);
        distinctNormals.insert({n[0], n[1], n[2]});
        if (n[0] == 0.0f && n[1] == 0.0f) ++flatVertices;
    }
    // Each flat quad shares two corners between its triangles (two vertices
    // per triangle); within the discs and ledges neighbouring quads share
    // theirs too. The bands between them turn a little from quad to quad.
    EXPECT_GT(flatVertices, 5000);
    EXPECT_LT(model.vertexCount(), model.triangleCount() * 2 * 9 / 10);
    EXPECT_GT(distinctNormals.size(), 10000u);
}

}  // namespace

/*
 * Puts small random meshes through the three changes an edge map supports, dropping, flipping and
 * adding triangles, and after each requires the map to equal one built from scratch. The corner
 * list is changed by hand in step with the map and serves as the reference. The changes run one
 * after another on the same map, so each later step starts from what the earlier ones left.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include <stlmesh/MeshEdgeMap.h>

#include "EdgeMapUpdate.h"

using stlmesh::buildMeshEdgeMap;
using stlmesh::flipMappedTriangles;
using stlmesh::keepMappedTriangles;
using stlmesh::mapAddedTriangles;
using stlmesh::MeshEdgeMap;

namespace {

MeshEdgeMap builtFor(const std::vector<uint32_t>& corners) {
    MeshEdgeMap map;
    // A non-fatal check, since gtest's ASSERT macros need a function returning void.
    EXPECT_TRUE(buildMeshEdgeMap(corners, map));
    return map;
}

void expectSameMap(const MeshEdgeMap& updated, const std::vector<uint32_t>& corners,
                   const char* change, int round) {
    const MeshEdgeMap built = builtFor(corners);
    EXPECT_EQ(updated.cornerPositions, built.cornerPositions) << change << " round " << round;
    EXPECT_EQ(updated.edgeOfUse, built.edgeOfUse) << change << " round " << round;
    EXPECT_EQ(updated.tally, built.tally) << change << " round " << round;
    EXPECT_EQ(updated.firstEqualTriangle, built.firstEqualTriangle) << change << " round " << round;
}

// Triangles over a handful of positions: edges of one to many uses, either
// way round, collapsed triangles and copies in every winding.
std::vector<uint32_t> randomCorners(std::mt19937& random, uint32_t triangles) {
    std::uniform_int_distribution<uint32_t> position(0, 7);
    std::vector<uint32_t> corners(3 * size_t(triangles));
    for (uint32_t& corner : corners) corner = position(random);
    return corners;
}

std::vector<uint8_t> randomFlags(std::mt19937& random, size_t count, int percent) {
    std::uniform_int_distribution<int> roll(0, 99);
    std::vector<uint8_t> flags(count);
    for (uint8_t& flag : flags) flag = roll(random) < percent;
    return flags;
}

// Each change the repair makes, on the map and on the corners alike, then
// the map compared with one built afresh.
TEST(EdgeMapUpdate, EveryChangeGivesTheMapABuildWouldGive) {
    std::mt19937 random(26);
    for (int round = 0; round < 200; ++round) {
        // Sizes run from 1 to 40 triangles, so the 70 percent keep below can also leave a mesh
        // with none.
        std::vector<uint32_t> corners = randomCorners(random, 1 + round % 40);
        MeshEdgeMap map = builtFor(corners);

        const std::vector<uint8_t> keep = randomFlags(random, corners.size() / 3, 70);
        std::vector<uint32_t> kept;
        for (size_t t = 0; t < keep.size(); ++t)
            if (keep[t]) kept.insert(kept.end(), &corners[3 * t], &corners[3 * t] + 3);
        corners = kept;
        keepMappedTriangles(map, keep);
        expectSameMap(map, corners, "keep", round);

        // Flags are sized after the drop: they number the surviving triangles, not the original
        // ones.
        const std::vector<uint8_t> flip = randomFlags(random, corners.size() / 3, 30);
        // Swapping the second and third corners reverses the winding and leaves the first corner
        // in place.
        for (size_t t = 0; t < flip.size(); ++t)
            if (flip[t]) std::swap(corners[3 * t + 1], corners[3 * t + 2]);
        flipMappedTriangles(map, flip);
        expectSameMap(map, corners, "flip", round);

        // Every fifth round adds nothing, which must leave the map unchanged. The new triangles go
        // at the end, and the call gets the whole list, not just the additions.
        const std::vector<uint32_t> added = randomCorners(random, round % 5);
        corners.insert(corners.end(), added.begin(), added.end());
        mapAddedTriangles(map, corners);
        expectSameMap(map, corners, "add", round);
    }
}

}  // namespace

#include "EdgeMapUpdate.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include <stlmesh/ParallelFor.h>

#include "PositionIdKeys.h"

namespace stlmesh {

namespace {

constexpr uint32_t kNone = UINT32_MAX;
constexpr uint32_t kUsesPerChunk = 3 << 15;

// Every edge's first use, where it moved within its triangle.
template <class MovedUse>
void renumberFirstUses(MeshEdgeMap& map, const MovedUse& moved) {
    const uint32_t chunks = (map.useCount() + kUsesPerChunk - 1) / kUsesPerChunk;
    parallelFor(chunks, [&](size_t chunk) {
        const uint32_t first = uint32_t(chunk) * kUsesPerChunk;
        const uint32_t last = std::min(map.useCount(), first + kUsesPerChunk);
        for (uint32_t use = first; use < last; ++use)
            map.edgeOfUse[use] = moved(map.edgeOfUse[use]);
    });
}

TriangleKey keyOf(const MeshEdgeMap& map, uint32_t triangle) {
    return triangleKey(map.cornerPositions.data() + 3 * size_t(triangle));
}

// Takes the removed triangles' uses off their edges' tallies; returns the
// edges of more than two uses that lost one, whose counts may have been cut
// at 3 and are to be counted again.
std::unordered_set<uint32_t> untallyRemoved(MeshEdgeMap& map, const std::vector<uint8_t>& keep) {
    std::unordered_set<uint32_t> uncounted;
    for (uint32_t t = 0; t < keep.size(); ++t) {
        if (keep[t] || map.isCollapsed(t)) continue;
        for (uint32_t use = 3 * t; use < 3 * t + 3; ++use) {
            uint8_t& counts = map.tally[map.edgeOfUse[use]];
            if ((counts & 3) == 3) {
                uncounted.insert(map.edgeOfUse[use]);
                continue;
            }
            counts = uint8_t(counts - 1 - (map.runsUp(use) ? 4 : 0));
        }
    }
    return uncounted;
}

// Counts the uses of the given edges (by first use) again: they are found
// among the uses whose edge's tally is at 3.
void recountEdges(MeshEdgeMap& map, const std::unordered_set<uint32_t>& edges) {
    if (edges.empty()) return;
    std::vector<uint32_t> uses;
    for (uint32_t use = 0; use < map.useCount(); ++use)
        if ((map.tally[map.edgeOfUse[use]] & 3) == 3 && edges.count(map.edgeOfUse[use]))
            uses.push_back(use);
    for (uint32_t edge : edges) map.tally[edge] = 0;
    for (uint32_t use : uses) map.countUse(use);
}

// Where the first kept member of each group went: a kept first member went
// where its triangle did; the rest, behind removed ones, are looked up.
class FirstKept {
public:
    uint32_t& of(uint32_t first, uint32_t& firstsPlace, bool firstKept) {
        if (firstKept) return firstsPlace;
        return behindRemoved.emplace(first, kNone).first->second;
    }

private:
    std::unordered_map<uint32_t, uint32_t> behindRemoved;
};

}  // namespace

// In place: a kept use or triangle moves only down, to a place already read.
void keepMappedTriangles(MeshEdgeMap& map, const std::vector<uint8_t>& keep) {
    const uint32_t triangleCount = map.useCount() / 3;
    const std::unordered_set<uint32_t> uncounted = untallyRemoved(map, keep);
    std::vector<uint32_t> placeOf(triangleCount, kNone);  // kept triangle's new number
    std::vector<uint8_t> tally;
    tally.reserve(map.useCount());
    FirstKept firstUse, firstTriangle;
    std::unordered_set<uint32_t> toRecount;  // the uncounted edges, by their new first use
    uint32_t kept = 0;
    for (uint32_t t = 0; t < triangleCount; ++t) {
        if (!keep[t]) continue;
        placeOf[t] = kept;
        const bool collapsed = map.isCollapsed(t);
        for (uint32_t k = 0; k < 3; ++k) {
            const uint32_t from = 3 * t + k, to = 3 * kept + k;
            const uint32_t edge = map.edgeOfUse[from];
            map.cornerPositions[to] = map.cornerPositions[from];
            tally.push_back(0);
            if (collapsed) {
                map.edgeOfUse[to] = to;
                continue;
            }
            uint32_t moved = 3 * placeOf[edge / 3] + edge % 3;  // where a kept first use went
            uint32_t& first = firstUse.of(edge, moved, keep[edge / 3]);
            if (first == kNone) first = to;
            map.edgeOfUse[to] = first;
            if (first != to) continue;
            tally[to] = map.tally[edge];
            if (!uncounted.empty() && uncounted.count(edge)) toRecount.insert(to);
        }
        const uint32_t group = map.firstEqualTriangle[t];
        uint32_t movedGroup = placeOf[group];
        uint32_t& first = firstTriangle.of(group, movedGroup, keep[group]);
        if (first == kNone) first = kept;
        map.firstEqualTriangle[kept] = first;
        ++kept;
    }
    map.cornerPositions.resize(3 * size_t(kept));
    map.edgeOfUse.resize(3 * size_t(kept));
    map.firstEqualTriangle.resize(kept);
    map.tally = std::move(tally);
    recountEdges(map, toRecount);
}

// A reversed triangle's use k runs along its old use 2 - k the other way.
// Uses of an edge lie in distinct triangles, so its first use stays in the
// same triangle; only the upward tallies of its edges change.
void flipMappedTriangles(MeshEdgeMap& map, const std::vector<uint8_t>& flip) {
    std::vector<uint32_t> flipped;
    for (uint32_t t = 0; t < flip.size(); ++t)
        if (flip[t]) flipped.push_back(t);
    if (flipped.empty()) return;
    for (uint32_t t : flipped) {
        std::swap(map.cornerPositions[3 * size_t(t) + 1], map.cornerPositions[3 * size_t(t) + 2]);
        std::swap(map.edgeOfUse[3 * size_t(t)], map.edgeOfUse[3 * size_t(t) + 2]);
        std::swap(map.tally[3 * size_t(t)], map.tally[3 * size_t(t) + 2]);
    }
    renumberFirstUses(map, [&](uint32_t use) {
        const uint32_t t = use / 3;
        return flip[t] ? 3 * t + 2 - use % 3 : use;
    });
    // Tallies below 3 uses are exact and move by one per reversed use; an
    // edge of more may have lost count, and is counted again.
    std::unordered_set<uint32_t> uncounted;
    for (uint32_t t : flipped) {
        if (map.isCollapsed(t)) continue;
        for (uint32_t use = 3 * t; use < 3 * t + 3; ++use) {
            uint8_t& counts = map.tally[map.edgeOfUse[use]];
            if ((counts & 3) == 3) {
                uncounted.insert(map.edgeOfUse[use]);
                continue;
            }
            counts = uint8_t(map.runsUp(use) ? counts + 4 : counts - 4);
        }
    }
    recountEdges(map, uncounted);
}

// New uses can only share an edge with old ones between new triangles'
// corners, and new triangles can only equal old ones made of such corners:
// only those are looked up.
void mapAddedTriangles(MeshEdgeMap& map, const std::vector<uint32_t>& corners) {
    const uint32_t oldUses = map.useCount(), newUses = uint32_t(corners.size());
    uint32_t highestNew = 0;
    for (uint32_t use = oldUses; use < newUses; ++use)
        highestNew = std::max(highestNew, corners[use]);
    std::vector<uint8_t> isNewCorner(size_t(highestNew) + 1, 0);
    for (uint32_t use = oldUses; use < newUses; ++use) isNewCorner[corners[use]] = 1;
    auto among = [&](uint32_t id) { return id <= highestNew && isNewCorner[id]; };
    std::unordered_map<uint64_t, uint32_t> firstUseOf;
    std::unordered_map<TriangleKey, uint32_t, TriangleKeyHash> firstWithIds;
    for (uint32_t use = 0; use < oldUses; ++use) {
        if (!among(map.tail(use))) continue;
        if (map.isFirstUse(use) && among(map.head(use)))
            firstUseOf.emplace(edgeKey(map.tail(use), map.head(use)), use);
        const uint32_t t = use / 3;
        if (use % 3 == 0 && among(map.head(use)) && among(map.cornerPositions[use + 2]))
            firstWithIds.emplace(keyOf(map, t), map.firstEqualTriangle[t]);
    }
    map.cornerPositions.insert(map.cornerPositions.end(), corners.begin() + oldUses, corners.end());
    map.edgeOfUse.resize(newUses);
    map.tally.resize(newUses, 0);
    map.firstEqualTriangle.resize(newUses / 3);
    for (uint32_t t = oldUses / 3; t < newUses / 3; ++t) {
        const bool collapsed = map.isCollapsed(t);
        for (uint32_t use = 3 * t; use < 3 * t + 3; ++use) {
            map.edgeOfUse[use] = use;
            if (collapsed) continue;
            map.edgeOfUse[use] =
                firstUseOf.emplace(edgeKey(map.tail(use), map.head(use)), use).first->second;
            map.countUse(use);
        }
        map.firstEqualTriangle[t] = firstWithIds.emplace(keyOf(map, t), t).first->second;
    }
}

}  // namespace stlmesh

#include "EdgeMapUpdate.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "ChunkedPasses.h"
#include "KeptTriangles.h"
#include "PositionIdKeys.h"

namespace stlmesh {

namespace {

constexpr uint32_t kUsesPerChunk = 3 << 15;

// Every edge's first use, where it moved within its triangle.
template <class MovedUse>
void renumberFirstUses(MeshEdgeMap& map, const MovedUse& moved) {
    visitInChunks(map.useCount(), kUsesPerChunk, [&](uint32_t first, uint32_t last) {
        for (uint32_t use = first; use < last; ++use)
            map.edgeOfUse[use] = moved(map.edgeOfUse[use]);
    });
}

TriangleKey keyOf(const MeshEdgeMap& map, uint32_t triangle) {
    return triangleKey(map.cornerPositions.data() + 3 * size_t(triangle));
}

// Sets the tally of the edge of each use of the triangles to changed(use,
// tally), skipping collapsed triangles, which have no edges; an edge whose
// tally is at 3 uses, which may have been cut there, goes into uncounted
// instead, to be counted again.
template <class Triangles, class Changed>
void retally(MeshEdgeMap& map, const Triangles& triangles, const Changed& changed,
             std::unordered_set<uint32_t>& uncounted) {
    for (const uint32_t t : triangles) {
        if (map.isCollapsed(t)) continue;
        for (uint32_t use = 3 * t; use < 3 * t + 3; ++use) {
            uint8_t& counts = map.tally[map.edgeOfUse[use]];
            if ((counts & 3) == 3) {
                uncounted.insert(map.edgeOfUse[use]);
                continue;
            }
            counts = changed(use, counts);
        }
    }
}

// Takes the removed triangles' uses off their edges' tallies; returns the
// edges of more than two uses that lost one, to be counted again.
std::unordered_set<uint32_t> untallyRemoved(MeshEdgeMap& map, const KeptTriangles& kept) {
    std::unordered_set<uint32_t> uncounted;
    retally(
        map, kept.removedTriangles(),
        [&](uint32_t use, uint8_t counts) {
            return uint8_t(counts - 1 - (map.runsUp(use) ? 4 : 0));
        },
        uncounted);
    return uncounted;
}

// Counts the uses of the given edges (by first use) again: they are found
// among the uses whose edge's tally is at 3.
void recountEdges(MeshEdgeMap& map, const std::unordered_set<uint32_t>& edges) {
    if (edges.empty()) return;
    const std::vector<uint32_t> uses =
        usesOfCrowdedEdges(map, [&](uint32_t edge) { return edges.count(edge) > 0; });
    for (uint32_t edge : edges) map.tally[edge] = 0;
    for (uint32_t use : uses) map.countUse(use);
}

// For every group whose first member goes (an edge by its first use, equal
// triangles by the first of them), its first kept member: members name
// their group's first in firstOf, itemsPerTriangle to a triangle.
std::unordered_map<uint32_t, uint32_t> firstKeptMembers(const std::vector<uint32_t>& firstOf,
                                                        const std::vector<uint8_t>& keep,
                                                        uint32_t itemsPerTriangle) {
    const std::vector<uint32_t> behindRemoved = gatherInOrder<uint32_t>(
        uint32_t(firstOf.size()), itemsPerTriangle << 15,
        [&](uint32_t item, std::vector<uint32_t>& found) {
            if (keep[item / itemsPerTriangle] && !keep[firstOf[item] / itemsPerTriangle])
                found.push_back(item);
        });
    std::unordered_map<uint32_t, uint32_t> firstKept;
    for (const uint32_t item : behindRemoved) firstKept.emplace(firstOf[item], item);
    return firstKept;
}

}  // namespace

std::vector<uint32_t> usesOfCrowdedEdges(const MeshEdgeMap& map,
                                         const std::function<bool(uint32_t edge)>& wanted) {
    return gatherInOrder<uint32_t>(map.useCount(), kUsesPerChunk,
                                   [&](uint32_t use, std::vector<uint32_t>& found) {
                                       if (map.edgeUses(use) == 3 && wanted(map.edgeOfUse[use]))
                                           found.push_back(use);
                                   });
}

// The few removed triangles are told apart from the many kept ones: every
// kept use and triangle is renumbered where it lies, on a few threads, and
// the arrays closed up after (at 1M triangles with 200 removed, 7-10 ms
// where a pass that looked every edge up in turn took 25-35 ms).
void keepMappedTriangles(MeshEdgeMap& map, const std::vector<uint8_t>& keep) {
    const KeptTriangles kept(keep);
    if (!kept.removesAny()) return;
    const std::unordered_set<uint32_t> uncounted = untallyRemoved(map, kept);
    const auto firstKeptUse = firstKeptMembers(map.edgeOfUse, keep, 3);
    const auto firstKeptTriangle = firstKeptMembers(map.firstEqualTriangle, keep, 1);
    // An edge whose first use goes keeps its tally at its first kept use.
    for (const auto& [edge, use] : firstKeptUse) map.tally[use] = map.tally[edge];
    std::unordered_set<uint32_t> toRecount;  // the uncounted edges, by their new first use
    for (const uint32_t edge : uncounted) {
        const auto moved = firstKeptUse.find(edge);
        if (keep[edge / 3]) toRecount.insert(kept.newUse(edge));
        if (moved != firstKeptUse.end()) toRecount.insert(kept.newUse(moved->second));
    }
    visitInChunks(map.useCount(), kUsesPerChunk, [&](uint32_t first, uint32_t last) {
        for (uint32_t use = first; use < last; ++use) {
            if (!keep[use / 3]) continue;
            const uint32_t edge = map.edgeOfUse[use];
            map.edgeOfUse[use] = kept.newUse(keep[edge / 3] ? edge : firstKeptUse.at(edge));
        }
    });
    visitInChunks(uint32_t(keep.size()), kUsesPerChunk / 3, [&](uint32_t first, uint32_t last) {
        for (uint32_t t = first; t < last; ++t) {
            if (!keep[t]) continue;
            const uint32_t group = map.firstEqualTriangle[t];
            map.firstEqualTriangle[t] =
                kept.newNumber(keep[group] ? group : firstKeptTriangle.at(group));
        }
    });
    kept.closeUp(map.cornerPositions, 3);
    kept.closeUp(map.edgeOfUse, 3);
    kept.closeUp(map.tally, 3);
    kept.closeUp(map.firstEqualTriangle, 1);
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
    retally(
        map, flipped,
        [&](uint32_t use, uint8_t counts) {
            return uint8_t(map.runsUp(use) ? counts + 4 : counts - 4);
        },
        uncounted);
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
    const std::vector<uint32_t> usesAmong = gatherInOrder<uint32_t>(
        oldUses, kUsesPerChunk, [&](uint32_t use, std::vector<uint32_t>& found) {
            if (among(map.tail(use)) && among(map.head(use))) found.push_back(use);
        });
    for (const uint32_t use : usesAmong) {
        if (map.isFirstUse(use)) firstUseOf.emplace(edgeKey(map.tail(use), map.head(use)), use);
        const uint32_t t = use / 3;
        if (use % 3 == 0 && among(map.cornerPositions[use + 2]))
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

#include "HoleFilling.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include <stlmesh/Float3Math.h>

#include "ChunkedPasses.h"
#include "LoopTriangulation.h"
#include "PositionIdKeys.h"

namespace stlmesh {

namespace {

// A hole's edge runs against its boundary facet, as the facet that closes
// the hole will run along it.
struct HoleEdge {
    uint32_t start;
    uint32_t end;
    uint32_t facet;  // the boundary facet beyond the edge
    bool operator<(const HoleEdge& other) const {
        return start != other.start ? start < other.start : end < other.end;
    }
};

constexpr uint32_t kUsesPerChunk = 3 << 15;

std::vector<HoleEdge> holeEdges(const MeshEdgeMap& map, const std::vector<uint8_t>& flip) {
    std::vector<HoleEdge> edges = gatherInOrder<HoleEdge>(
        map.useCount(), kUsesPerChunk, [&](uint32_t use, std::vector<HoleEdge>& found) {
            if (map.edgeUses(use) != 1) return;
            const uint32_t facet = use / 3;
            const uint32_t from = flip[facet] ? map.head(use) : map.tail(use);
            const uint32_t to = flip[facet] ? map.tail(use) : map.head(use);
            found.push_back({to, from, facet});
        });
    std::sort(edges.begin(), edges.end());
    return edges;
}

// A simple loop of hole edges, in order.
using HoleLoop = std::vector<HoleEdge>;

// Walks the hole edges into simple loops: a walk that comes back to a corner
// already on it closes the loop from there; a walk that reaches a corner
// with no edge left is a chain that closes nothing.
class LoopFinder {
public:
    explicit LoopFinder(std::vector<HoleEdge> holeEdges)
        : edges(std::move(holeEdges)), used(edges.size(), 0) {}

    void find(std::vector<HoleLoop>& loops, uint32_t& chains) {
        for (size_t e = 0; e < edges.size(); ++e) {
            if (used[e]) continue;
            walkFrom(e, loops, chains);
        }
    }

private:
    // The first unused edge leaving the corner, or edges.size().
    size_t nextEdgeFrom(uint32_t corner) {
        auto it = std::lower_bound(edges.begin(), edges.end(), HoleEdge{corner, 0, 0});
        for (; it != edges.end() && it->start == corner; ++it)
            if (!used[size_t(it - edges.begin())]) return size_t(it - edges.begin());
        return edges.size();
    }

    void walkFrom(size_t first, std::vector<HoleLoop>& loops, uint32_t& chains) {
        HoleLoop path;
        std::unordered_map<uint32_t, size_t> placeOfStart;
        size_t e = first;
        while (true) {
            used[e] = 1;
            placeOfStart[edges[e].start] = path.size();
            path.push_back(edges[e]);
            const uint32_t corner = edges[e].end;
            const auto seen = placeOfStart.find(corner);
            if (seen != placeOfStart.end()) {
                const size_t from = seen->second;
                loops.emplace_back(path.begin() + long(from), path.end());
                for (size_t i = from; i < path.size(); ++i) placeOfStart.erase(path[i].start);
                path.resize(from);
                if (path.empty()) return;
            }
            e = nextEdgeFrom(corner);
            if (e == edges.size()) {
                ++chains;
                return;
            }
        }
    }

    std::vector<HoleEdge> edges;
    std::vector<uint8_t> used;
};

// The edges of the mesh between corners of the loops to fill: a fill must
// not add one again.
std::unordered_set<uint64_t> edgesAmong(const MeshEdgeMap& map,
                                        const std::vector<HoleLoop>& loops) {
    uint32_t highest = 0;
    for (const HoleLoop& loop : loops)
        for (const HoleEdge& edge : loop) highest = std::max(highest, edge.start);
    std::vector<uint8_t> isLoopCorner(loops.empty() ? 0 : size_t(highest) + 1, 0);
    for (const HoleLoop& loop : loops)
        for (const HoleEdge& edge : loop) isLoopCorner[edge.start] = 1;
    auto among = [&](uint32_t id) { return id <= highest && !loops.empty() && isLoopCorner[id]; };
    const std::vector<uint64_t> keys = gatherInOrder<uint64_t>(
        map.useCount(), kUsesPerChunk, [&](uint32_t use, std::vector<uint64_t>& found) {
            if (map.isFirstUse(use) && among(map.tail(use)) && among(map.head(use)))
                found.push_back(edgeKey(map.tail(use), map.head(use)));
        });
    return std::unordered_set<uint64_t>(keys.begin(), keys.end());
}

// The three edges of a facet that has no neighbour: a lone facet, not a hole
// in a surface, which a fill would only back with its own reverse.
bool isOneFacetsRim(const HoleLoop& loop) {
    return loop.size() == 3 && loop[0].facet == loop[1].facet && loop[1].facet == loop[2].facet;
}

bool fillLoop(RepairMesh& mesh, const HoleLoop& loop, std::unordered_set<uint64_t>& edges) {
    std::vector<Float3> corners, outsideNormals;
    for (const HoleEdge& edge : loop) {
        corners.push_back(mesh.positions[edge.start]);
        outsideNormals.push_back(computeFaceNormal(
            mesh.corner(edge.facet, 0), mesh.corner(edge.facet, 1), mesh.corner(edge.facet, 2)));
    }
    auto mayJoin = [&](uint32_t i, uint32_t j) {
        return edges.count(edgeKey(loop[i].start, loop[j].start)) == 0;
    };
    LoopTriangulation fill;
    if (!triangulateLoop(corners, outsideNormals, mayJoin, fill)) return false;
    for (const auto& facet : fill.facets) {
        const uint32_t a = loop[facet[0]].start, b = loop[facet[1]].start, c = loop[facet[2]].start;
        mesh.addTriangle(a, b, c);
        edges.insert(edgeKey(a, b));
        edges.insert(edgeKey(b, c));
        edges.insert(edgeKey(a, c));
    }
    return true;
}

}  // namespace

HoleFillCounts fillHoles(RepairMesh& mesh, const MeshEdgeMap& map, const std::vector<uint8_t>& flip,
                         uint32_t maxHoleEdges) {
    HoleFillCounts counts;
    std::vector<HoleLoop> loops;
    LoopFinder(holeEdges(map, flip)).find(loops, counts.notLoops);
    const uint32_t limit = std::min(maxHoleEdges, kMostHoleEdges);
    std::vector<HoleLoop> fillable;
    for (HoleLoop& loop : loops) {
        if (loop.size() > limit) {
            ++counts.tooLarge;
        } else {
            fillable.push_back(std::move(loop));
        }
    }
    std::unordered_set<uint64_t> edges = edgesAmong(map, fillable);
    for (const HoleLoop& loop : fillable) {
        const uint32_t before = mesh.triangleCount();
        if (!isOneFacetsRim(loop) && fillLoop(mesh, loop, edges)) {
            ++counts.filled;
            counts.facetsAdded += mesh.triangleCount() - before;
        } else {
            ++counts.unfillable;
        }
    }
    return counts;
}

}  // namespace stlmesh

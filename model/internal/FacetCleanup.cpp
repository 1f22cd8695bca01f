#include "FacetCleanup.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>
#include <unordered_map>
#include <vector>

#include <stlmesh/MeshMeasures.h>
#include <stlmesh/ParallelFor.h>

#include "EdgeMapUpdate.h"

namespace stlmesh {

namespace {

bool isFinite(const Float3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Facets that go whatever their edges: they join nothing (two corners at one
// position), or a corner that is not finite already leaves two of their
// edges open, so removing them opens fewer than it closes.
bool mustGo(const RepairMesh& mesh, const MeshEdgeMap& map, uint32_t triangle) {
    if (map.isCollapsed(triangle)) return true;
    return !isFinite(mesh.corner(triangle, 0)) || !isFinite(mesh.corner(triangle, 1)) ||
           !isFinite(mesh.corner(triangle, 2));
}

bool hasZeroArea(const RepairMesh& mesh, uint32_t triangle) {
    return parallelogramArea(mesh.corner(triangle, 0), mesh.corner(triangle, 1),
                             mesh.corner(triangle, 2)) == 0.0;
}

// Zero-area facets and duplicates go only where the surface stays as closed
// as it was: no edge of two or more facets may be left with one. A sliver at
// a T-junction, whose edges each have one other facet, stays; so does the
// one copy of a facet whose edges only the two copies share. Only the edges
// of removed facets are counted.
class GuardedRemoval {
public:
    GuardedRemoval(const MeshEdgeMap& edgeMap, std::vector<uint8_t>& keepFlags)
        : map(edgeMap), keep(keepFlags) {}

    void remove(uint32_t triangle, bool guarded) {
        keep[triangle] = 0;
        forEdgesOf(triangle, [&](uint32_t edge) { ++touched[edge].removed; });
        if (guarded) candidates.push_back(triangle);
    }

    // Puts back every guarded facet on an edge left with one facet, until
    // none is; after a few rounds all of them, which opens nothing.
    void restoreWhereOpened() {
        countUsesOfTouchedEdges();
        for (int round = 0; round < kRounds; ++round) {
            bool restoredAny = false;
            for (uint32_t triangle : candidates) {
                if (keep[triangle] || !opensAnEdge(triangle)) continue;
                restore(triangle);
                restoredAny = true;
            }
            if (!restoredAny) return;
        }
        for (uint32_t triangle : candidates)
            if (!keep[triangle]) restore(triangle);
    }

private:
    static constexpr int kRounds = 8;

    struct EdgeCounts {
        uint32_t uses = 0;
        uint32_t removed = 0;
    };

    template <class Visit>
    void forEdgesOf(uint32_t triangle, Visit visit) const {
        for (uint32_t use = 3 * triangle; use < 3 * triangle + 3; ++use)
            if (map.edgeUses(use) > 0) visit(map.edgeOfUse[use]);
    }

    // The tally is exact below 3 uses; an edge of more is counted use by
    // use, in one pass that skips every other edge at its tally.
    void countUsesOfTouchedEdges() {
        bool anyOfMore = false;
        for (auto& [edge, counts] : touched) {
            counts.uses = uint32_t(map.edgeUses(edge));
            anyOfMore = anyOfMore || counts.uses == 3;
        }
        if (!anyOfMore) return;
        for (auto& entry : touched)
            if (entry.second.uses == 3) entry.second.uses = 0;
        const std::vector<uint32_t> uses =
            usesOfCrowdedEdges(map, [&](uint32_t edge) { return touched.count(edge) > 0; });
        for (const uint32_t use : uses) ++touched[map.edgeOfUse[use]].uses;
    }

    bool opensAnEdge(uint32_t triangle) const {
        bool opens = false;
        forEdgesOf(triangle, [&](uint32_t edge) {
            const EdgeCounts& counts = touched.at(edge);
            opens = opens || (counts.uses >= 2 && counts.uses - counts.removed == 1);
        });
        return opens;
    }

    void restore(uint32_t triangle) {
        keep[triangle] = 1;
        forEdgesOf(triangle, [&](uint32_t edge) { --touched[edge].removed; });
    }

    const MeshEdgeMap& map;
    std::vector<uint8_t>& keep;
    std::unordered_map<uint32_t, EdgeCounts> touched;  // by edge: the edges of removed facets
    std::vector<uint32_t> candidates;
};

enum RemovalVerdict : uint8_t { kStays, kMustGo, kMayGo };

// Whether each facet must go, may go (zero area) or stays, found on a few
// threads: an area for every facet is most of the cleanup's work.
std::vector<uint8_t> removalVerdicts(const RepairMesh& mesh, const MeshEdgeMap& map) {
    constexpr uint32_t kTrianglesPerChunk = 1 << 15;
    const uint32_t triangleCount = mesh.triangleCount();
    std::vector<uint8_t> verdicts(triangleCount);
    parallelFor((triangleCount + kTrianglesPerChunk - 1) / kTrianglesPerChunk, [&](size_t chunk) {
        const uint32_t first = uint32_t(chunk) * kTrianglesPerChunk;
        const uint32_t last = std::min(triangleCount, first + kTrianglesPerChunk);
        for (uint32_t t = first; t < last; ++t)
            verdicts[t] = mustGo(mesh, map, t) ? kMustGo : hasZeroArea(mesh, t) ? kMayGo : kStays;
    });
    return verdicts;
}

uint32_t keepWhere(RepairMesh& mesh, MeshEdgeMap& map, const std::vector<uint8_t>& keep) {
    const uint32_t before = mesh.triangleCount();
    mesh.keepTriangles(keep);
    keepMappedTriangles(map, keep);
    return before - mesh.triangleCount();
}

// Union-find over triangles, by the lowest member, path halving.
uint32_t rootOf(std::vector<uint32_t>& parent, uint32_t t) {
    while (parent[t] != t) {
        parent[t] = parent[parent[t]];
        t = parent[t];
    }
    return t;
}

void join(std::vector<uint32_t>& parent, uint32_t a, uint32_t b) {
    a = rootOf(parent, a);
    b = rootOf(parent, b);
    if (a < b) parent[b] = a;
    if (b < a) parent[a] = b;
}

}  // namespace

bool removeDegenerateAndDuplicateFacets(RepairMesh& mesh, MeshEdgeMap& map,
                                        uint32_t& degenerateRemoved, uint32_t& duplicatesRemoved) {
    const std::vector<uint32_t>& firstTriangle = map.firstEqualTriangle;
    const std::vector<uint8_t> verdicts = removalVerdicts(mesh, map);
    std::vector<uint8_t> keep(mesh.triangleCount(), 1);
    GuardedRemoval removal(map, keep);
    for (uint32_t t = 0; t < mesh.triangleCount(); ++t) {
        if (verdicts[t] == kMustGo) {
            removal.remove(t, false);
        } else if (verdicts[t] == kMayGo || firstTriangle[t] != t) {
            removal.remove(t, true);
        }
    }
    removal.restoreWhereOpened();
    degenerateRemoved = duplicatesRemoved = 0;
    for (uint32_t t = 0; t < mesh.triangleCount(); ++t) {
        if (keep[t]) continue;
        // A copy of a degenerate facet is degenerate too.
        const bool degenerate = mustGo(mesh, map, t) || hasZeroArea(mesh, t);
        degenerateRemoved += degenerate;
        duplicatesRemoved += !degenerate;
    }
    if (degenerateRemoved + duplicatesRemoved == 0) return false;
    keepWhere(mesh, map, keep);
    return true;
}

uint32_t removeSmallComponents(RepairMesh& mesh, MeshEdgeMap& map, uint32_t minimumFacets,
                               uint32_t& componentsRemoved) {
    const uint32_t triangleCount = mesh.triangleCount();
    std::vector<uint32_t> parent(triangleCount);
    std::iota(parent.begin(), parent.end(), 0u);
    for (uint32_t use = 0; use < map.useCount(); ++use) {
        if (map.edgeUses(use) > 1) join(parent, use / 3, map.edgeOfUse[use] / 3);
    }
    std::vector<uint32_t> size(triangleCount, 0);
    for (uint32_t t = 0; t < triangleCount; ++t) ++size[rootOf(parent, t)];
    std::vector<uint8_t> keep(triangleCount);
    componentsRemoved = 0;
    for (uint32_t t = 0; t < triangleCount; ++t) {
        const uint32_t root = rootOf(parent, t);
        keep[t] = size[root] >= minimumFacets;
        componentsRemoved += !keep[t] && root == t;
    }
    return keepWhere(mesh, map, keep);
}

}  // namespace stlmesh

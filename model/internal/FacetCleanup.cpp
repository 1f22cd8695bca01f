#include "FacetCleanup.h"

#include <cmath>
#include <new>
#include <numeric>
#include <vector>

#include <stlmesh/MeshMeasures.h>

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
// one copy of a facet whose edges only the two copies share.
class GuardedRemoval {
public:
    GuardedRemoval(const MeshEdgeMap& edgeMap, std::vector<uint8_t>& keepFlags)
        : map(edgeMap), keep(keepFlags), uses(map.useCount(), 0), removed(map.useCount(), 0) {
        for (uint32_t use = 0; use < map.useCount(); ++use) {
            if (map.edgeUses(use) > 0) ++uses[map.edgeOfUse[use]];
        }
    }

    void remove(uint32_t triangle, bool guarded) {
        keep[triangle] = 0;
        forEdgesOf(triangle, [&](uint32_t edge) { ++removed[edge]; });
        if (guarded) candidates.push_back(triangle);
    }

    // Puts back every guarded facet on an edge left with one facet, until
    // none is; after a few rounds all of them, which opens nothing.
    void restoreWhereOpened() {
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

    template <class Visit>
    void forEdgesOf(uint32_t triangle, Visit visit) const {
        for (uint32_t use = 3 * triangle; use < 3 * triangle + 3; ++use)
            if (map.edgeUses(use) > 0) visit(map.edgeOfUse[use]);
    }

    bool opensAnEdge(uint32_t triangle) const {
        bool opens = false;
        forEdgesOf(triangle, [&](uint32_t edge) {
            opens = opens || (uses[edge] >= 2 && uses[edge] - removed[edge] == 1);
        });
        return opens;
    }

    void restore(uint32_t triangle) {
        keep[triangle] = 1;
        forEdgesOf(triangle, [&](uint32_t edge) { --removed[edge]; });
    }

    const MeshEdgeMap& map;
    std::vector<uint8_t>& keep;
    std::vector<uint32_t> uses;     // at an edge's first use: all its uses
    std::vector<uint32_t> removed;  // at an edge's first use: its uses removed
    std::vector<uint32_t> candidates;
};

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
    std::vector<uint8_t> keep(mesh.triangleCount(), 1);
    GuardedRemoval removal(map, keep);
    for (uint32_t t = 0; t < mesh.triangleCount(); ++t) {
        if (mustGo(mesh, map, t)) {
            removal.remove(t, false);
        } else if (hasZeroArea(mesh, t) || firstTriangle[t] != t) {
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

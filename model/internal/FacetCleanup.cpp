#include "FacetCleanup.h"

#include <cmath>
#include <new>
#include <numeric>
#include <vector>

#include <stlmesh/MeshMeasures.h>

namespace stlmesh {

namespace {

bool isFinite(const Float3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool closesTheSurface(const MeshEdgeMap& map, uint32_t triangle) {
    for (int k = 0; k < 3; ++k)
        if (map.edgeUses(3 * triangle + k) != 2) return false;
    return true;
}

bool isDegenerate(const RepairMesh& mesh, const MeshEdgeMap& map, uint32_t triangle) {
    if (map.isCollapsed(triangle)) return true;
    const Float3 p = mesh.corner(triangle, 0), q = mesh.corner(triangle, 1),
                 r = mesh.corner(triangle, 2);
    if (!isFinite(p) || !isFinite(q) || !isFinite(r)) return true;
    return parallelogramArea(p, q, r) == 0.0 && !closesTheSurface(map, triangle);
}

uint32_t keepWhere(RepairMesh& mesh, const std::vector<uint8_t>& keep) {
    const uint32_t before = mesh.triangleCount();
    mesh.keepTriangles(keep);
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

bool removeDegenerateAndDuplicateFacets(RepairMesh& mesh, const MeshEdgeMap& map,
                                        uint32_t& degenerateRemoved, uint32_t& duplicatesRemoved) {
    std::vector<uint32_t> firstTriangle;
    if (!findFirstEqualTriangles(map, firstTriangle)) throw std::bad_alloc();
    std::vector<uint8_t> keep(mesh.triangleCount());
    degenerateRemoved = duplicatesRemoved = 0;
    for (uint32_t t = 0; t < mesh.triangleCount(); ++t) {
        // A copy of a degenerate facet is degenerate too.
        const bool degenerate = isDegenerate(mesh, map, t);
        const bool duplicate = !degenerate && firstTriangle[t] != t;
        keep[t] = !degenerate && !duplicate;
        degenerateRemoved += degenerate;
        duplicatesRemoved += duplicate;
    }
    if (degenerateRemoved + duplicatesRemoved == 0) return false;
    mesh.keepTriangles(keep);
    return true;
}

uint32_t removeSmallComponents(RepairMesh& mesh, const MeshEdgeMap& map, uint32_t minimumFacets,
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
    return keepWhere(mesh, keep);
}

}  // namespace stlmesh

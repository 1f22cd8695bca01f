/*
 * Gathers the places where a mesh is defective as plain points: two per open or non-manifold edge,
 * three per misoriented facet. One edge map serves both searches, first for the number of uses of
 * each edge, then for finding the facets to flip.
 */
#include <new>

#include <stlmesh/MeshDefects.h>
#include <stlmesh/MeshEdgeMap.h>
#include <stlmesh/StlModel.h>

#include "FacetOrientation.h"

namespace stlmesh {

namespace {

Float3 vertexAt(const StlModel& model, uint32_t vertex) {
    // Widened before the multiplication, as 3 * 1431655766 would wrap to 2 in 32 bits.
    const float* p = model.vertexData() + 3 * size_t(vertex);
    return Float3{p[0], p[1], p[2]};
}

// The map keys corners by position id, the number of a vertex there.
void addEdge(const StlModel& model, const MeshEdgeMap& map, uint32_t use,
             std::vector<Float3>& ends) {
    ends.push_back(vertexAt(model, map.tail(use)));
    ends.push_back(vertexAt(model, map.head(use)));
}

}  // namespace

bool findMeshDefects(const StlModel& model, MeshDefects& defects) {
    try {
        MeshEdgeMap map;
        if (!buildMeshEdgeMap(model.vertexData(), model.vertexCount(), model.indexData(),
                              model.triangleCount(), map))
            return false;
        // Filled aside and moved out at the end, so a failure leaves the caller's defects
        // untouched.
        MeshDefects found;
        for (uint32_t use = 0; use < map.useCount(); ++use) {
            // An edge shared by several triangles has several uses; taking the first alone reports
            // it once.
            if (!map.isFirstUse(use)) continue;
            if (map.edgeUses(use) == 1) addEdge(model, map, use, found.openEdges);
            if (map.edgeUses(use) > 2) addEdge(model, map, use, found.nonManifoldEdges);
        }
        Orientation orientation;
        orientConsistently(map, orientation);
        for (uint32_t t = 0; t < orientation.flip.size(); ++t) {
            if (!orientation.flip[t]) continue;
            for (int k = 0; k < 3; ++k)
                found.misorientedFacets.push_back(
                    vertexAt(model, model.indexData()[3 * size_t(t) + k]));
        }
        defects = std::move(found);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace stlmesh

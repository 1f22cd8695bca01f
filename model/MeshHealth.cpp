/*
 * Counts what is wrong with a triangle mesh. Zero-area triangles and facet normals that point
 * against the winding are found from the coordinates, chunk by chunk through parallelFor, while
 * the edge and duplicate counts are read from a MeshEdgeMap, which has to be built first. The
 * checkMeshHealth overloads all end in the one that takes a finished map, and they return false,
 * with the caller's health unchanged, when memory runs out.
 */
#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include <stlmesh/MeshEdgeMap.h>
#include <stlmesh/MeshHealth.h>
#include <stlmesh/MeshMeasures.h>
#include <stlmesh/ParallelFor.h>
#include <stlmesh/PositionMesh.h>
#include <stlmesh/StlModel.h>

namespace stlmesh {

namespace {

constexpr uint32_t kTrianglesPerChunk = 1 << 15;

// Widened before multiplying: in 32 bits 3 * vertex would wrap from vertex 1431655766 on.
Float3 vertexAt(const float* vertices, uint32_t vertex) {
    const float* p = vertices + 3 * size_t(vertex);
    return Float3{p[0], p[1], p[2]};
}

struct Mesh {
    const float* vertices;
    uint32_t vertexCount;
    const uint32_t* indices;
    uint32_t triangleCount;
    const Float3* facetNormals;
    uint32_t facetNormalCount;
};

// Rounded up, and 1 even for no triangles: 32768 triangles make one chunk, 32769 make two.
uint32_t chunkCount(uint32_t triangleCount) {
    return std::max<uint32_t>(1, (triangleCount + kTrianglesPerChunk - 1) / kTrianglesPerChunk);
}

void checkTriangles(const Mesh& mesh, MeshHealth& health) {
    const uint32_t chunks = chunkCount(mesh.triangleCount);
    std::vector<MeshHealth> perChunk(chunks);
    parallelFor(chunks, [&](size_t chunk) {
        // A task writes to its own chunk's tally alone, so the counters need no lock and are
        // summed after the loop.
        MeshHealth& tally = perChunk[chunk];
        const uint32_t first = uint32_t(chunk * kTrianglesPerChunk);
        const uint32_t last = std::min(mesh.triangleCount, first + kTrianglesPerChunk);
        for (uint32_t t = first; t < last; ++t) {
            const uint32_t* corners = mesh.indices + 3 * size_t(t);
            const Float3 p = vertexAt(mesh.vertices, corners[0]);
            const Float3 q = vertexAt(mesh.vertices, corners[1]);
            const Float3 r = vertexAt(mesh.vertices, corners[2]);
            const double area = parallelogramArea(p, q, r);
            // A triangle without area has no side for its normal to agree with, so it is counted
            // here and its normal is not tested. Triangles past the end of the normals are not
            // tested either.
            if (area == 0.0) {
                ++tally.degenerateTriangles;
            } else if (std::isfinite(area) && t < mesh.facetNormalCount &&
                       !facetNormalAgreesWithWinding(mesh.facetNormals[t], p, q, r)) {
                // A corner at NaN or infinity leaves the winding without a side.
                ++tally.disagreeingNormals;
            }
        }
    });
    for (const MeshHealth& tally : perChunk) {
        health.degenerateTriangles += tally.degenerateTriangles;
        health.disagreeingNormals += tally.disagreeingNormals;
    }
}

// On one thread: the pass streams through the map, and on a few threads it
// took 0.21 s of CPU time at 5M triangles against 0.12 s.
void countEdges(const MeshEdgeMap& map, MeshHealth& health) {
    for (uint32_t use = 0; use < map.useCount(); ++use) {
        // An edge goes by the number of its lowest use, so skipping the other uses counts it once.
        if (!map.isFirstUse(use)) continue;
        const int useTotal = map.edgeUses(use);
        // One use adds to boundaryEdges, three to nonManifoldEdges, two to neither; a pair is
        // inconsistent when 0 or 2 of its uses run upward.
        ++health.edgeCount;
        health.boundaryEdges += useTotal == 1;
        health.nonManifoldEdges += useTotal > 2;
        // Two triangles that agree on their side run along their edge in
        // opposite directions.
        health.inconsistentEdges += useTotal == 2 && map.edgeUpwardUses(use) != 1;
    }
}

// The first of a set of equal triangles points at itself and is not counted: equal triangles 4, 9
// and 12 hold 4, 4, 4 and add 2.
void countDuplicateTriangles(const MeshEdgeMap& map, MeshHealth& health) {
    const std::vector<uint32_t>& firstTriangle = map.firstEqualTriangle;
    for (uint32_t t = 0; t < firstTriangle.size(); ++t)
        health.duplicateTriangles += firstTriangle[t] != t;
}

}  // namespace

bool checkMeshHealth(const float* vertices, uint32_t vertexCount, const uint32_t* indices,
                     uint32_t indexCount, const Float3* facetNormals, uint32_t facetNormalCount,
                     MeshHealth& health) {
    MeshEdgeMap map;
    return buildMeshEdgeMap(vertices, vertexCount, indices, indexCount / 3, map) &&
           checkMeshHealth(vertices, vertexCount, indices, indexCount, facetNormals,
                           facetNormalCount, map, health);
}

// The map must describe the same triangles, but its position ids may be numbered differently from
// indices, which serve only to look up coordinates.
bool checkMeshHealth(const float* vertices, uint32_t vertexCount, const uint32_t* indices,
                     uint32_t indexCount, const Float3* facetNormals, uint32_t facetNormalCount,
                     const MeshEdgeMap& map, MeshHealth& health) {
    const Mesh mesh{vertices, vertexCount, indices, indexCount / 3, facetNormals, facetNormalCount};
    try {
        MeshHealth result;
        result.triangleCount = mesh.triangleCount;
        checkTriangles(mesh, result);
        countEdges(map, result);
        countDuplicateTriangles(map, result);
        health = result;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool facetNormalAgreesWithWinding(const Float3& normal, const Float3& p, const Float3& q,
                                  const Float3& r) {
    // An all-zero normal states no direction, so it counts as agreeing.
    if (normal.x == 0.0f && normal.y == 0.0f && normal.z == 0.0f) return true;
    // Subtracted in double, as the difference of two large floats could overflow a float.
    const double ux = double(q.x) - p.x, uy = double(q.y) - p.y, uz = double(q.z) - p.z;
    const double vx = double(r.x) - p.x, vy = double(r.y) - p.y, vz = double(r.z) - p.z;
    const double wx = uy * vz - uz * vy, wy = uz * vx - ux * vz, wz = ux * vy - uy * vx;
    // The sign of the normal's dot product with (q - p) x (r - p). For p (0,0,0), q (1,0,0), r
    // (0,1,0) that cross product is (0,0,1), so normal (0,0,1) agrees and (0,0,-1) does not; a
    // perpendicular or NaN normal does not either.
    return normal.x * wx + normal.y * wy + normal.z * wz > 0.0;
}

bool checkMeshHealth(const StlModel& model, MeshHealth& health) {
    const std::vector<Float3>& facetNormals = model.getFaceNormals();
    return checkMeshHealth(model.vertexData(), model.vertexCount(), model.indexData(),
                           model.indexCount(), facetNormals.data(), uint32_t(facetNormals.size()),
                           health);
}

bool checkMeshHealth(PositionMesh&& mesh, MeshHealth& health) {
    PositionMesh held = std::move(mesh);
    MeshEdgeMap map;
    // Read before the indices are moved into the map, whose cornerPositions then serve as the
    // index array, so no second copy is held.
    const uint32_t indexCount = uint32_t(held.indices.size());
    return buildMeshEdgeMap(std::move(held.indices), map) &&
           checkMeshHealth(held.vertices.data(), held.vertexCount(), map.cornerPositions.data(),
                           indexCount, held.faceNormals.data(), uint32_t(held.faceNormals.size()),
                           map, health);
}

}  // namespace stlmesh

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include <stlmesh/MeshHealth.h>
#include <stlmesh/MeshMeasures.h>
#include <stlmesh/ParallelFor.h>
#include <stlmesh/StlModel.h>

#include "CornerWelder.h"
#include "WeldKey.h"

namespace stlmesh {

// Three welds with the read's own welder, each linear and threaded: vertices
// by position (which gives every corner a position id, the number of the
// lowest vertex there), edge uses by their pair of position ids, triangles by
// their set of position ids. WeldKey compares and hashes any 32-bit words; the
// ids are such words.

namespace {

constexpr uint32_t kTrianglesPerChunk = 1 << 15;

// Vertices keyed by their position alone.
class VertexPositions {
public:
    using Key = WeldKey<3>;

    explicit VertexPositions(const float* vertexArray) : vertices(vertexArray) {}

    const void* location(uint32_t vertex) const { return vertices + 3 * size_t(vertex); }
    bool key(uint32_t vertex, Key& key) const {
        const float* p = vertices + 3 * size_t(vertex);
        const float values[3] = {p[0], p[1], p[2]};
        return key.set(values);
    }

private:
    const float* vertices;
};

bool isCollapsed(const uint32_t* cornerPositions) {
    return cornerPositions[0] == cornerPositions[1] || cornerPositions[1] == cornerPositions[2] ||
           cornerPositions[0] == cornerPositions[2];
}

// Use 3t + k of an edge runs from corner k of triangle t to its next corner
// (k + 1, wrapping to 0). Uses of one edge share the unordered pair of
// position ids; a collapsed triangle's uses have no key.
class EdgeUses {
public:
    using Key = WeldKey<2>;

    explicit EdgeUses(const uint32_t* cornerPositionArray) : cornerPositions(cornerPositionArray) {}

    const void* location(uint32_t use) const { return cornerPositions + use; }
    bool key(uint32_t use, Key& key) const {
        if (isCollapsed(cornerPositions + use / 3 * 3)) return false;
        key.words[0] = std::min(tail(use), head(use));
        key.words[1] = std::max(tail(use), head(use));
        return true;
    }
    // Whether the use runs from the lower position id to the higher.
    bool runsUp(uint32_t use) const { return tail(use) < head(use); }

private:
    uint32_t tail(uint32_t use) const { return cornerPositions[use]; }
    uint32_t head(uint32_t use) const { return cornerPositions[use % 3 == 2 ? use - 2 : use + 1]; }

    const uint32_t* cornerPositions;
};

// Triangles keyed by their position ids in ascending order, so that the
// same corners in any order and either winding are one key.
class TrianglePositions {
public:
    using Key = WeldKey<3>;

    explicit TrianglePositions(const uint32_t* cornerPositionArray)
        : cornerPositions(cornerPositionArray) {}

    const void* location(uint32_t triangle) const { return cornerPositions + 3 * size_t(triangle); }
    bool key(uint32_t triangle, Key& key) const {
        const uint32_t* corners = cornerPositions + 3 * size_t(triangle);
        key.words[0] = corners[0];
        key.words[1] = corners[1];
        key.words[2] = corners[2];
        std::sort(key.words, key.words + 3);
        return true;
    }

private:
    const uint32_t* cornerPositions;
};

Float3 vertexAt(const float* vertices, uint32_t vertex) {
    const float* p = vertices + 3 * size_t(vertex);
    return Float3{p[0], p[1], p[2]};
}

// In double precision, where the products of float differences are exact
// enough that a sliver's direction still comes out right. A zero normal is
// what many writers put when they leave the normal to the reader.
bool agreesWithWinding(const Float3& normal, const Float3& p, const Float3& q, const Float3& r) {
    if (normal.x == 0.0f && normal.y == 0.0f && normal.z == 0.0f) return true;
    const double ux = double(q.x) - p.x, uy = double(q.y) - p.y, uz = double(q.z) - p.z;
    const double vx = double(r.x) - p.x, vy = double(r.y) - p.y, vz = double(r.z) - p.z;
    const double wx = uy * vz - uz * vy, wy = uz * vx - ux * vz, wz = ux * vy - uy * vx;
    return normal.x * wx + normal.y * wy + normal.z * wz > 0.0;
}

struct Mesh {
    const float* vertices;
    uint32_t vertexCount;
    const uint32_t* indices;
    uint32_t triangleCount;
    const Float3* facetNormals;
    uint32_t facetNormalCount;
};

uint32_t chunkCount(uint32_t triangleCount) {
    return std::max<uint32_t>(1, (triangleCount + kTrianglesPerChunk - 1) / kTrianglesPerChunk);
}

// Position ids of every corner, triangle by triangle.
std::vector<uint32_t> weldCornerPositions(const Mesh& mesh) {
    std::vector<uint32_t> positionOfVertex(mesh.vertexCount);
    const VertexPositions vertexPositions(mesh.vertices);
    CornerWelder<VertexPositions>::findRepresentatives(vertexPositions, mesh.vertexCount,
                                                       positionOfVertex.data());
    std::vector<uint32_t> cornerPositions(3 * size_t(mesh.triangleCount));
    parallelFor(chunkCount(mesh.triangleCount), [&](size_t chunk) {
        const size_t first = 3 * chunk * kTrianglesPerChunk;
        const size_t last = std::min(cornerPositions.size(), first + 3 * kTrianglesPerChunk);
        for (size_t corner = first; corner < last; ++corner) {
            cornerPositions[corner] = positionOfVertex[mesh.indices[corner]];
        }
    });
    return cornerPositions;
}

void checkTriangles(const Mesh& mesh, MeshHealth& health) {
    const uint32_t chunks = chunkCount(mesh.triangleCount);
    std::vector<MeshHealth> perChunk(chunks);
    parallelFor(chunks, [&](size_t chunk) {
        MeshHealth& tally = perChunk[chunk];
        const uint32_t first = uint32_t(chunk * kTrianglesPerChunk);
        const uint32_t last = std::min(mesh.triangleCount, first + kTrianglesPerChunk);
        for (uint32_t t = first; t < last; ++t) {
            const uint32_t* corners = mesh.indices + 3 * size_t(t);
            const Float3 p = vertexAt(mesh.vertices, corners[0]);
            const Float3 q = vertexAt(mesh.vertices, corners[1]);
            const Float3 r = vertexAt(mesh.vertices, corners[2]);
            const double area = parallelogramArea(p, q, r);
            if (area == 0.0) {
                ++tally.degenerateTriangles;
            } else if (std::isfinite(area) && t < mesh.facetNormalCount &&
                       !agreesWithWinding(mesh.facetNormals[t], p, q, r)) {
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

// At the first use of every edge: how many uses the edge has and how many of
// them run up, each counted to at most 3, which tells one, two and more
// apart. Two bits each: uses in the low pair, upward uses above.
std::vector<uint8_t> tallyEdgeUses(const EdgeUses& uses, const std::vector<uint32_t>& firstUse) {
    std::vector<uint8_t> tally(firstUse.size(), 0);
    EdgeUses::Key key;
    for (uint32_t use = 0; use < firstUse.size(); ++use) {
        if (!uses.key(use, key)) continue;
        uint8_t& counts = tally[firstUse[use]];
        const uint8_t useCount = counts & 3, upCount = counts >> 2;
        counts = uint8_t(std::min(useCount + 1, 3) | std::min(upCount + uses.runsUp(use), 3) << 2);
    }
    return tally;
}

void checkEdges(const std::vector<uint32_t>& cornerPositions, std::vector<uint32_t>& firstUse,
                MeshHealth& health) {
    const EdgeUses uses(cornerPositions.data());
    const uint32_t useCount = uint32_t(cornerPositions.size());
    firstUse.resize(useCount);
    CornerWelder<EdgeUses>::findRepresentatives(uses, useCount, firstUse.data());
    const std::vector<uint8_t> tally = tallyEdgeUses(uses, firstUse);
    EdgeUses::Key key;
    for (uint32_t use = 0; use < useCount; ++use) {
        if (firstUse[use] != use || !uses.key(use, key)) continue;
        const int useTotal = tally[use] & 3, upward = tally[use] >> 2;
        ++health.edgeCount;
        health.boundaryEdges += useTotal == 1;
        health.nonManifoldEdges += useTotal > 2;
        // Two triangles that agree on their side run along their edge in
        // opposite directions.
        health.inconsistentEdges += useTotal == 2 && upward != 1;
    }
}

void countDuplicateTriangles(const std::vector<uint32_t>& cornerPositions, uint32_t triangleCount,
                             std::vector<uint32_t>& firstTriangle, MeshHealth& health) {
    firstTriangle.resize(triangleCount);
    CornerWelder<TrianglePositions>::findRepresentatives(TrianglePositions(cornerPositions.data()),
                                                         triangleCount, firstTriangle.data());
    for (uint32_t t = 0; t < triangleCount; ++t) health.duplicateTriangles += firstTriangle[t] != t;
}

}  // namespace

bool checkMeshHealth(const float* vertices, uint32_t vertexCount, const uint32_t* indices,
                     uint32_t indexCount, const Float3* facetNormals, uint32_t facetNormalCount,
                     MeshHealth& health) {
    const Mesh mesh{vertices, vertexCount, indices, indexCount / 3, facetNormals, facetNormalCount};
    try {
        MeshHealth result;
        result.triangleCount = mesh.triangleCount;
        checkTriangles(mesh, result);
        const std::vector<uint32_t> cornerPositions = weldCornerPositions(mesh);
        // One array serves both welds in turn.
        std::vector<uint32_t> representatives;
        checkEdges(cornerPositions, representatives, result);
        countDuplicateTriangles(cornerPositions, mesh.triangleCount, representatives, result);
        health = result;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool checkMeshHealth(const StlModel& model, MeshHealth& health) {
    const std::vector<Float3>& facetNormals = model.getFaceNormals();
    return checkMeshHealth(model.vertexData(), model.vertexCount(), model.indexData(),
                           model.indexCount(), facetNormals.data(), uint32_t(facetNormals.size()),
                           health);
}

}  // namespace stlmesh

/*
 * Simplifies a mesh by laying a grid over its box and merging the vertices of each cell into one
 * averaged vertex. The surface area gives a first cell side; the vertices are then grouped by
 * cell, and the triangles whose corners fall in three different cells are kept. If too many
 * remain, the grouping is repeated with larger cells, and the final clusters become the level's
 * vertices. The long loops over the model poll the cancel flag, and a cancelled or failed run
 * leaves the caller's level untouched.
 */
#include "VertexClustering.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include <stlmesh/BitMixing.h>

using stlmesh::BoundingBox;
using stlmesh::StlModel;

namespace {

// Marks a vertex without a usable position, and in fillLevel a cluster that has no vertex number
// yet.
const uint32_t noCluster = 0xFFFFFFFFu;
// Every so many items a loop looks whether it was cancelled.
const uint32_t pollInterval = 1u << 20;
// Cells per axis, so that three cell numbers fit one 64-bit key.
const double mostCellsPerAxis = double(1u << 21) - 1.0;

// Open addressing from a 64-bit key to a 32-bit number, doubled as it fills
// to half; keys are the caller's, never all ones.
class KeyTable {
public:
    explicit KeyTable(size_t expected) {
        // Stays a power of two, so that masking a hash gives a slot. An expected 200,000 keys need
        // at least 400,000 slots and get 524,288.
        size_t capacity = 1024;
        while (capacity < 2 * expected) capacity *= 2;
        keys.assign(capacity, emptyKey);
        values.resize(capacity);
    }

    // The value stored for `key`, or `fresh` stored and returned when the key
    // is new.
    uint32_t findOrAdd(uint64_t key, uint32_t fresh) {
        // At least half the slots stay empty, so every probe meets the key or a free slot. A table
        // of 1024 slots grows when the 513th key is due.
        if (2 * (count + 1) > keys.size()) grow();
        const size_t mask = keys.size() - 1;
        for (size_t at = stlmesh::mixedBits(key) & mask;; at = (at + 1) & mask) {
            if (keys[at] == key) return values[at];
            if (keys[at] == emptyKey) {
                keys[at] = key;
                values[at] = fresh;
                ++count;
                return fresh;
            }
        }
    }

private:
    static constexpr uint64_t emptyKey = ~uint64_t(0);

    void grow() {
        std::vector<uint64_t> oldKeys(keys.size() * 2, emptyKey);
        std::vector<uint32_t> oldValues(keys.size() * 2);
        oldKeys.swap(keys);
        oldValues.swap(values);
        const size_t mask = keys.size() - 1;
        // The mask has changed, so each entry is placed anew. The keys are distinct, so looking
        // for a free slot is enough.
        for (size_t i = 0; i < oldKeys.size(); ++i) {
            if (oldKeys[i] == emptyKey) continue;
            size_t at = stlmesh::mixedBits(oldKeys[i]) & mask;
            while (keys[at] != emptyKey) at = (at + 1) & mask;
            keys[at] = oldKeys[i];
            values[at] = oldValues[i];
        }
    }

    std::vector<uint64_t> keys;
    std::vector<uint32_t> values;
    size_t count = 0;
};

// Sums half the length of each triangle's edge cross product, leaving out triangles where that is
// not finite. A cancelled sum returns 0, and the caller's next step then finds the flag still set.
double surfaceArea(const StlModel& model, const std::atomic<bool>& cancelled) {
    const float* v = model.vertexData();
    const uint32_t* index = model.indexData();
    double area = 0.0;
    for (uint32_t t = 0; t < model.triangleCount(); ++t) {
        if (t % pollInterval == 0 && cancelled.load(std::memory_order_relaxed)) return 0.0;
        const float* a = v + 3 * size_t(index[3 * t]);
        const float* b = v + 3 * size_t(index[3 * t + 1]);
        const float* c = v + 3 * size_t(index[3 * t + 2]);
        const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
        const double w[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
        const double x = u[1] * w[2] - u[2] * w[1];
        const double y = u[2] * w[0] - u[0] * w[2];
        const double z = u[0] * w[1] - u[1] * w[0];
        const double twice = std::sqrt(x * x + y * y + z * z);
        if (std::isfinite(twice)) area += 0.5 * twice;
    }
    return area;
}

// The clusters of one cell side: each vertex's cluster, and per cluster the
// sums of its vertices' positions and normals.
struct Clusters {
    std::vector<uint32_t> ofVertex;
    std::vector<double> positionSums;  // three per cluster
    std::vector<float> normalSums;     // three per cluster
    // Vertices per cluster, the divisor for the position average; its size is also the number of
    // clusters so far.
    std::vector<uint32_t> members;
};

struct Grid {
    double origin[3];
    double cellSide;
    double cells[3];  // per axis
};

// Packs the three cell numbers into 21 bits each: cells 3, 2 and 1 give 3 + 2 * 2^21 + 1 * 2^42.
// The top bit stays clear, so a key never equals the table's empty marker. Returns false for a
// position that is not finite.
bool cellKeyOf(const Grid& grid, const float* position, uint64_t& key) {
    key = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const double offset = (double(position[axis]) - grid.origin[axis]) / grid.cellSide;
        if (!std::isfinite(offset)) return false;
        // The clamp keeps a vertex that rounding puts just outside the grid in the border cell,
        // and keeps the number within its 21 bits.
        const double cell = std::clamp(std::floor(offset), 0.0, grid.cells[axis] - 1.0);
        key |= uint64_t(cell) << (21 * axis);
    }
    return true;
}

bool clusterOnGrid(const StlModel& model, const Grid& grid, const std::atomic<bool>& cancelled,
                   uint32_t expectedClusters, Clusters& clusters) {
    const float* positions = model.vertexData();
    const float* normals = model.normalData();
    // Each attempt starts from empty sums, as the cells differ from those of the attempt before.
    clusters = Clusters();
    clusters.ofVertex.resize(model.vertexCount());
    KeyTable table(expectedClusters);
    for (uint32_t v = 0; v < model.vertexCount(); ++v) {
        if (v % pollInterval == 0 && cancelled.load(std::memory_order_relaxed)) return false;
        uint64_t key = 0;
        if (!cellKeyOf(grid, positions + 3 * size_t(v), key)) {
            clusters.ofVertex[v] = noCluster;
            continue;
        }
        const uint32_t fresh = uint32_t(clusters.members.size());
        const uint32_t cluster = table.findOrAdd(key, fresh);
        // Numbers already handed out are all below the fresh one, so getting it back means the
        // cell is new and needs its sums.
        if (cluster == fresh) {
            clusters.positionSums.insert(clusters.positionSums.end(), 3, 0.0);
            clusters.normalSums.insert(clusters.normalSums.end(), 3, 0.0f);
            clusters.members.push_back(0);
        }
        clusters.ofVertex[v] = cluster;
        for (int axis = 0; axis < 3; ++axis) {
            clusters.positionSums[3 * size_t(cluster) + axis] += positions[3 * size_t(v) + axis];
            clusters.normalSums[3 * size_t(cluster) + axis] += normals[3 * size_t(v) + axis];
        }
        ++clusters.members[cluster];
    }
    return true;
}

// The triangles of three different clusters, each once in its turning
// sense, as cluster numbers.
bool keptTriangles(const StlModel& model, const Clusters& clusters,
                   const std::atomic<bool>& cancelled, std::vector<uint32_t>& kept) {
    const uint32_t* index = model.indexData();
    kept.clear();
    KeyTable seen(clusters.members.size() * 2);
    for (uint32_t t = 0; t < model.triangleCount(); ++t) {
        if (t % pollInterval == 0 && cancelled.load(std::memory_order_relaxed)) return false;
        uint32_t c[3] = {clusters.ofVertex[index[3 * t]], clusters.ofVertex[index[3 * t + 1]],
                         clusters.ofVertex[index[3 * t + 2]]};
        if (c[0] == noCluster || c[1] == noCluster || c[2] == noCluster) continue;
        // Two corners in one cell make the triangle collapse to a line or a point, so it is
        // dropped.
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) continue;
        // The smallest first keeps the turning sense and makes one key.
        std::rotate(c, std::min_element(c, c + 3), c + 3);
        // After the rotation (5, 2, 9) has become (2, 9, 5), while the opposite sense (5, 9, 2)
        // has become (2, 5, 9), so both sides of a thin wall can stay.
        const uint32_t fresh = uint32_t(kept.size() / 3);
        const uint64_t key =
            stlmesh::mixedBits(stlmesh::mixedBits((uint64_t(c[0]) << 32) | c[1]) ^ c[2]);
        // Equal keys of different triangles are told apart by a look at the
        // triangles themselves: the table holds the first one of the key.
        const uint32_t first = seen.findOrAdd(key == ~uint64_t(0) ? 0 : key, fresh);
        if (first != fresh && std::equal(c, c + 3, kept.begin() + 3 * size_t(first))) continue;
        kept.insert(kept.end(), c, c + 3);
    }
    return true;
}

// The kept triangles' clusters as the level's vertices, numbered in order of
// first use.
void fillLevel(const Clusters& clusters, const std::vector<uint32_t>& kept, StlModel& level) {
    // Maps clusters to level vertices. Clusters that no kept triangle uses stay unnumbered and add
    // no vertex.
    std::vector<uint32_t> number(clusters.members.size(), noCluster);
    std::vector<float> positions, normals;
    std::vector<uint32_t> indices;
    indices.reserve(kept.size());
    for (const uint32_t cluster : kept) {
        if (number[cluster] == noCluster) {
            number[cluster] = uint32_t(positions.size() / 3);
            const double members = double(clusters.members[cluster]);
            const float* n = &clusters.normalSums[3 * size_t(cluster)];
            const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (int axis = 0; axis < 3; ++axis) {
                positions.push_back(
                    float(clusters.positionSums[3 * size_t(cluster) + axis] / members));
                // Normals that cancel out have no direction, so the vertex gets a zero normal
                // instead of a division by zero.
                normals.push_back(length > 0.0f ? n[axis] / length : 0.0f);
            }
        }
        indices.push_back(number[cluster]);
    }
    const uint32_t vertexCount = uint32_t(positions.size() / 3);
    level.setMesh(positions.data(), vertexCount, normals.data(), vertexCount, indices.data(),
                  uint32_t(indices.size()));
}

Grid gridOver(const BoundingBox& box, double cellSide) {
    const double low[3] = {box.minX, box.minY, box.minZ};
    const double high[3] = {box.maxX, box.maxY, box.maxZ};
    double widest = 0.0;
    for (int axis = 0; axis < 3; ++axis) widest = std::max(widest, high[axis] - low[axis]);
    // The lower bound on the side keeps each axis within 2^21 cells, which is what the packed key
    // can hold.
    Grid grid{{low[0], low[1], low[2]}, std::max(cellSide, widest / mostCellsPerAxis), {}};
    // Both the asked side and the box can be zero, and the side is a divisor later.
    if (!(grid.cellSide > 0.0)) grid.cellSide = 1.0;
    for (int axis = 0; axis < 3; ++axis)
        grid.cells[axis] = std::floor((high[axis] - low[axis]) / grid.cellSide) + 1.0;
    return grid;
}

}  // namespace

bool clusterVertices(const StlModel& model, uint32_t targetTriangles,
                     const std::atomic<bool>& cancelled, StlModel& level) {
    const BoundingBox box = model.bounds();
    if (model.triangleCount() == 0 || box.isEmpty() || targetTriangles == 0) return false;
    try {
        const double area = surfaceArea(model, cancelled);
        // An area of 600,000 with a target of 200,000 gives a side of 3. A zero area gives 0,
        // which gridOver replaces.
        double cellSide = std::sqrt(3.0 * area / targetTriangles);
        Clusters clusters;
        std::vector<uint32_t> kept;
        // A surface folded within cells gives more triangles than its area
        // says: the side grows by the root of the excess, a few times at most.
        for (int attempt = 0; attempt < 4; ++attempt) {
            const Grid grid = gridOver(box, cellSide);
            if (!clusterOnGrid(model, grid, cancelled, targetTriangles, clusters) ||
                !keptTriangles(model, clusters, cancelled, kept)) {
                return false;
            }
            const double excess = double(kept.size() / 3) / targetTriangles;
            // Up to twice the target is accepted; the check after the loop applies the same limit
            // when the attempts run out.
            if (excess <= 2.0) break;
            // Starts from the side the grid really used, which may be larger than the one asked
            // for. With 800,000 triangles kept for a target of 200,000 the excess is 4 and the
            // side doubles.
            cellSide = grid.cellSide * std::sqrt(excess);
        }
        if (kept.empty() || kept.size() / 3 > 2 * size_t(targetTriangles)) return false;
        // Built apart and moved over only when complete, so the caller's level never holds a
        // partial mesh.
        StlModel built;
        fillLevel(clusters, kept, built);
        if (built.indexCount() != kept.size()) return false;
        level = std::move(built);
        return true;
    } catch (const std::bad_alloc&) {
        // Running out of memory counts as an ordinary failure; an exception leaving the build's
        // thread would end the program.
        return false;
    }
}

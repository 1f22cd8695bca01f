#include <algorithm>
#include <new>
#include <unordered_map>

#include <stlmesh/HugePages.h>
#include <stlmesh/MeshEdgeMap.h>
#include <stlmesh/ParallelFor.h>
#include <stlmesh/TaskScratch.h>

#include "BucketPlaces.h"
#include "CornerWelder.h"
#include "PositionIdKeys.h"
#include "WeldKey.h"

namespace stlmesh {

// Vertices are welded by position with the read's own welder, which gives
// every corner a position id (the number of the lowest vertex there). Edges
// and equal triangles are then sorted out by those ids (EdgeSorter,
// EqualTriangles).

namespace {

constexpr uint32_t kTrianglesPerChunk = 1 << 15;

uint32_t chunkCount(uint32_t triangleCount) {
    return std::max<uint32_t>(1, (triangleCount + kTrianglesPerChunk - 1) / kTrianglesPerChunk);
}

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

bool hasTwoCornersAtOnePosition(const uint32_t* cornerPositions) {
    return cornerPositions[0] == cornerPositions[1] || cornerPositions[1] == cornerPositions[2] ||
           cornerPositions[0] == cornerPositions[2];
}

// cornerPositions may be indices itself.
void weldCornerPositions(const float* vertices, uint32_t vertexCount, const uint32_t* indices,
                         size_t cornerCount, uint32_t* cornerPositions) {
    std::vector<uint32_t> positionOfVertex(vertexCount);
    CornerWelder<VertexPositions>::findRepresentatives(VertexPositions(vertices), vertexCount,
                                                       positionOfVertex.data());
    const uint32_t triangleCount = uint32_t(cornerCount / 3);
    parallelFor(chunkCount(triangleCount), [&](size_t chunk) {
        const size_t first = 3 * chunk * kTrianglesPerChunk;
        const size_t last = std::min(cornerCount, first + 3 * kTrianglesPerChunk);
        for (size_t corner = first; corner < last; ++corner) {
            cornerPositions[corner] = positionOfVertex[indices[corner]];
        }
    });
}

constexpr uint32_t kNoKey = UINT32_MAX;
constexpr uint32_t kItemsPerChunk = 1 << 16;
constexpr uint32_t kMostKeyRanges = 256;

// The largest of the corners' position ids (0 for none).
uint32_t highestPositionId(const std::vector<uint32_t>& cornerPositions) {
    const size_t chunks =
        std::max<size_t>(1, (cornerPositions.size() + kItemsPerChunk - 1) / kItemsPerChunk);
    std::vector<uint32_t> highest(chunks, 0);
    parallelFor(chunks, [&](size_t chunk) {
        const size_t first = chunk * kItemsPerChunk;
        const size_t last = std::min(cornerPositions.size(), first + kItemsPerChunk);
        for (size_t corner = first; corner < last; ++corner)
            highest[chunk] = std::max(highest[chunk], cornerPositions[corner]);
    });
    return *std::max_element(highest.begin(), highest.end());
}

// The scratch of one range's counting sort: its items as dealt, their keys
// less the range's lowest, and where each key's items start and go next.
struct RangeSort {
    std::vector<uint32_t> dealt, keys, start, next;
};

// Items 0 .. itemCount - 1 sorted by a key of at most highestKey (keyOf
// gives kNoKey for an item left out), stably, so the items of a key stay in
// ascending order; then visit(first, last) for the items order[first .. last)
// of every key. On a few threads: the keys are split into ranges, the items
// dealt out to their ranges chunk by chunk, and each range counting-sorted
// and visited on one thread, so a visit may write what belongs to its
// items alone. Throws std::bad_alloc.
template <class KeyOf, class Visit>
void sortAndVisitByKey(uint32_t itemCount, uint32_t highestKey, const KeyOf& keyOf,
                       std::vector<uint32_t>& order, const Visit& visit) {
    int shift = 0;
    while ((highestKey >> shift) >= kMostKeyRanges) ++shift;
    const uint32_t ranges = (highestKey >> shift) + 1;
    const size_t chunks =
        std::max<size_t>(1, (size_t(itemCount) + kItemsPerChunk - 1) / kItemsPerChunk);
    auto forEachItemOf = [&](size_t chunk, auto&& use) {
        const uint32_t first = uint32_t(chunk * kItemsPerChunk);
        const uint32_t last = uint32_t(std::min<size_t>(itemCount, first + size_t(kItemsPerChunk)));
        for (uint32_t item = first; item < last; ++item) {
            const uint32_t key = keyOf(item);
            if (key != kNoKey) use(item, key);
        }
    };
    // place[chunk * ranges + range]: first the chunk's count of items in the
    // range, then where the next of them goes.
    std::vector<uint32_t> place(chunks * ranges, 0);
    parallelFor(chunks, [&](size_t chunk) {
        uint32_t* counts = place.data() + chunk * ranges;
        forEachItemOf(chunk, [&](uint32_t, uint32_t key) { ++counts[key >> shift]; });
    });
    std::vector<uint32_t> rangeStart;
    placeByBucketThenChunk(place.data(), chunks, ranges, rangeStart);
    resizeOnHugePages(order, rangeStart[ranges]);
    parallelFor(chunks, [&](size_t chunk) {
        uint32_t* next = place.data() + chunk * ranges;
        forEachItemOf(chunk,
                      [&](uint32_t item, uint32_t key) { order[next[key >> shift]++] = item; });
    });
    // A mesh of one chunk is sorted on this thread: threads would cost more.
    const size_t workers = chunks > 1 ? parallelWorkerCount() : 1;
    uint32_t largestRange = 0;
    for (uint32_t range = 0; range < ranges; ++range)
        largestRange = std::max(largestRange, rangeStart[range + 1] - rangeStart[range]);
    const uint32_t widest = std::min(highestKey, (1u << shift) - 1) + 1;
    // Made on this thread and lent to the ranges' tasks, so that a helper
    // thread allocates nothing (the C library would make a heap for it, with
    // address space of its own) and a thread's ranges reuse one set.
    TaskScratch<RangeSort> scratch(workers, [&](RangeSort& sort) {
        sort.dealt.reserve(largestRange);
        sort.keys.reserve(largestRange);
        sort.start.reserve(size_t(widest) + 1);
        sort.next.reserve(widest);
    });
    parallelFor(
        ranges,
        [&](size_t range) {
            const auto lent = scratch.borrow();
            RangeSort& sort = *lent;
            const uint32_t lowestKey = uint32_t(range) << shift;
            const uint32_t width = std::min((highestKey - lowestKey) + 1u, 1u << shift);
            const uint32_t from = rangeStart[range], to = rangeStart[range + 1];
            // Sorted back into place from a copy of the range alone, so the
            // items are held twice a range at a time, not all at once (60 MB
            // less at the check's peak at 5M triangles).
            sort.dealt.assign(order.begin() + from, order.begin() + to);
            // Each item's key is worked out once here, not again to place it.
            sort.keys.resize(sort.dealt.size());
            for (size_t i = 0; i < sort.dealt.size(); ++i)
                sort.keys[i] = keyOf(sort.dealt[i]) - lowestKey;
            sort.start.assign(size_t(width) + 1, 0);
            for (const uint32_t key : sort.keys) ++sort.start[key + 1];
            sort.start[0] = from;
            for (size_t k = 1; k < sort.start.size(); ++k) sort.start[k] += sort.start[k - 1];
            sort.next.assign(sort.start.begin(), sort.start.end() - 1);
            for (size_t i = 0; i < sort.dealt.size(); ++i)
                order[sort.next[sort.keys[i]]++] = sort.dealt[i];
            for (uint32_t k = 0; k < width; ++k)
                if (sort.start[k + 1] > sort.start[k]) visit(sort.start[k], sort.start[k + 1]);
        },
        workers);
}

// Sets values[i] = i for every i, on a few threads.
void numberInOrder(std::vector<uint32_t>& values) {
    const size_t chunks =
        std::max<size_t>(1, (values.size() + kItemsPerChunk - 1) / kItemsPerChunk);
    parallelFor(chunks, [&](size_t chunk) {
        const size_t first = chunk * kItemsPerChunk;
        const size_t last = std::min(values.size(), first + kItemsPerChunk);
        for (size_t i = first; i < last; ++i) values[i] = uint32_t(i);
    });
}

// Uses of one edge share the unordered pair of position ids. They are found
// by a counting sort of the uses on their lower id, then among the few uses
// at each id by their higher one: on a 1M-triangle torus 0.02-0.04 s on one
// thread, where the hash weld of the uses took 0.07-0.09 s. A collapsed
// triangle's uses join no edge.
class EdgeSorter {
public:
    explicit EdgeSorter(MeshEdgeMap& edgeMap) : map(edgeMap) {}

    // The map's arrays (with the sort's order, 31 bytes a triangle) are
    // fresh memory: on huge pages where the process takes them, faulted in on
    // a few threads, rather than a small page at a time inside one thread's
    // fill. On huge pages a check at 5M triangles faulted 18.5K pages where
    // it faulted 55K, in 0.83 of the wall time and 0.97 of the CPU time
    // (medians of 11 paired runs).
    void findEdges() {
        resizeOnHugePages(map.edgeOfUse, map.useCount());
        // Grown from empty, so every tally starts at zero.
        resizeOnHugePages(map.tally, map.useCount());
        numberInOrder(map.edgeOfUse);
        sortAndVisitByKey(
            map.useCount(), highestPositionId(map.cornerPositions),
            [&](uint32_t use) { return hasEdge(use) ? lowerEnd(use) : kNoKey; }, order,
            [&](uint32_t first, uint32_t last) { matchUsesAt(first, last); });
    }

private:
    // Buckets larger than this are sorted rather than searched, so a vertex
    // shared by a crafted million facets costs n log n, not n squared.
    static constexpr uint32_t kSearchedBucket = 32;

    bool hasEdge(uint32_t use) const { return !map.isCollapsed(use / 3); }
    uint32_t lowerEnd(uint32_t use) const { return std::min(map.tail(use), map.head(use)); }
    uint32_t higherEnd(uint32_t use) const { return std::max(map.tail(use), map.head(use)); }

    // Uses order[first .. last) share their lower end and are in ascending
    // order, so the first of each higher end is its edge's first use.
    void matchUsesAt(uint32_t first, uint32_t last) {
        if (last - first > kSearchedBucket) {
            std::sort(order.begin() + first, order.begin() + last, [&](uint32_t a, uint32_t b) {
                const uint32_t ha = higherEnd(a), hb = higherEnd(b);
                return ha != hb ? ha < hb : a < b;
            });
            for (uint32_t i = first; i < last; ++i) {
                const uint32_t use = order[i];
                const bool startsRun = i == first || higherEnd(order[i - 1]) != higherEnd(use);
                count(use, startsRun ? use : map.edgeOfUse[order[i - 1]]);
            }
            return;
        }
        // Each use's higher end is worked out once, not at every comparison.
        uint32_t higher[kSearchedBucket];
        for (uint32_t i = first; i < last; ++i) higher[i - first] = higherEnd(order[i]);
        for (uint32_t i = first; i < last; ++i) {
            const uint32_t use = order[i];
            uint32_t edge = use;
            for (uint32_t j = first; j < i; ++j) {
                if (higher[j - first] == higher[i - first]) {
                    edge = map.edgeOfUse[order[j]];
                    break;
                }
            }
            count(use, edge);
        }
    }

    void count(uint32_t use, uint32_t edge) {
        map.edgeOfUse[use] = edge;
        map.countUse(use);
    }

    MeshEdgeMap& map;
    std::vector<uint32_t> order;  // the uses with an edge, by lower end
};

// Triangles with the same corner positions share the edge between their two
// lowest position ids and their highest id. A triangle whose low edge has
// two uses can equal only the triangle of its other use, which is then the
// first of the two, so most triangles are settled by one look at that edge.
// Those on low edges of more uses are sorted by that edge (counting sort on
// its first use), the few at each edge compared by that id. Collapsed
// triangles have no edge and are matched by a hash of their ids.
class EqualTriangles {
public:
    explicit EqualTriangles(MeshEdgeMap& edgeMap) : map(edgeMap) {}

    void find() {
        const uint32_t triangleCount = map.useCount() / 3;
        resizeOnHugePages(map.firstEqualTriangle, triangleCount);
        const uint32_t chunks = chunkCount(triangleCount);
        std::vector<Unsettled> unsettled(chunks);
        parallelFor(chunks, [&](size_t chunk) {
            const uint32_t first = uint32_t(chunk * kTrianglesPerChunk);
            const uint32_t last = std::min(triangleCount, first + kTrianglesPerChunk);
            for (uint32_t t = first; t < last; ++t)
                map.firstEqualTriangle[t] = pairedOrItself(t, unsettled[chunk]);
        });
        Unsettled all;
        for (const Unsettled& part : unsettled) {
            all.onEdgesOfMoreUses += part.onEdgesOfMoreUses;
            all.collapsed += part.collapsed;
        }
        if (all.onEdgesOfMoreUses > 0) {
            sortAndVisitByKey(
                triangleCount, std::max(map.useCount(), 1u) - 1,
                [&](uint32_t t) { return onEdgeOfMoreUses(t) ? lowEdge(t) : kNoKey; }, order,
                [&](uint32_t first, uint32_t last) { matchAt(first, last); });
        }
        if (all.collapsed > 0) matchCollapsed(triangleCount);
    }

private:
    // Triangles left for the sort or the hash: they point at themselves.
    struct Unsettled {
        uint32_t onEdgesOfMoreUses = 0;
        uint32_t collapsed = 0;
    };

    uint32_t pairedOrItself(uint32_t triangle, Unsettled& unsettled) const {
        if (map.isCollapsed(triangle)) {
            ++unsettled.collapsed;
            return triangle;
        }
        const uint32_t edge = lowEdge(triangle);
        if (map.edgeUses(edge) > 2) {
            ++unsettled.onEdgesOfMoreUses;
            return triangle;
        }
        const uint32_t other = edge / 3;
        return other != triangle && highestId(other) == highestId(triangle) ? other : triangle;
    }
    bool onEdgeOfMoreUses(uint32_t triangle) const {
        return !map.isCollapsed(triangle) && map.edgeUses(lowEdge(triangle)) > 2;
    }

    // The use between the two lower ids of a triangle without equal ids.
    uint32_t lowEdge(uint32_t triangle) const {
        const uint32_t top = highestId(triangle);
        for (uint32_t use = 3 * triangle; use < 3 * triangle + 2; ++use)
            if (map.tail(use) != top && map.head(use) != top) return map.edgeOfUse[use];
        return map.edgeOfUse[3 * triangle + 2];
    }
    uint32_t highestId(uint32_t triangle) const {
        const uint32_t* ids = map.cornerPositions.data() + 3 * size_t(triangle);
        return std::max({ids[0], ids[1], ids[2]});
    }

    // Triangles order[first .. last) share their low edge and are in
    // ascending order; sorted by highest id (then number), so a crafted fan
    // around one edge costs n log n.
    void matchAt(uint32_t first, uint32_t last) {
        std::sort(order.begin() + first, order.begin() + last, [&](uint32_t a, uint32_t b) {
            const uint32_t ha = highestId(a), hb = highestId(b);
            return ha != hb ? ha < hb : a < b;
        });
        for (uint32_t i = first + 1; i < last; ++i)
            if (highestId(order[i]) == highestId(order[i - 1]))
                map.firstEqualTriangle[order[i]] = map.firstEqualTriangle[order[i - 1]];
    }

    void matchCollapsed(uint32_t triangleCount) {
        std::unordered_map<TriangleKey, uint32_t, TriangleKeyHash> firstWithIds;
        for (uint32_t t = 0; t < triangleCount; ++t) {
            if (!map.isCollapsed(t)) continue;
            const TriangleKey ids = triangleKey(map.cornerPositions.data() + 3 * size_t(t));
            map.firstEqualTriangle[t] = firstWithIds.emplace(ids, t).first->second;
        }
    }

    MeshEdgeMap& map;
    std::vector<uint32_t> order;  // the triangles on low edges of more uses, by low edge
};

}  // namespace

bool MeshEdgeMap::isCollapsed(uint32_t triangle) const {
    return hasTwoCornersAtOnePosition(cornerPositions.data() + 3 * size_t(triangle));
}

bool buildMeshEdgeMap(const float* vertices, uint32_t vertexCount, const uint32_t* indices,
                      uint32_t triangleCount, MeshEdgeMap& map) {
    std::vector<uint32_t> cornerPositions;
    return findCornerPositions(vertices, vertexCount, indices, triangleCount, cornerPositions) &&
           buildMeshEdgeMap(std::move(cornerPositions), map);
}

bool buildMeshEdgeMap(std::vector<uint32_t> cornerPositions, MeshEdgeMap& map) {
    try {
        MeshEdgeMap result;
        result.cornerPositions = std::move(cornerPositions);
        EdgeSorter(result).findEdges();
        EqualTriangles(result).find();
        map = std::move(result);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool findCornerPositions(const float* vertices, uint32_t vertexCount, const uint32_t* indices,
                         uint32_t triangleCount, std::vector<uint32_t>& cornerPositions) {
    try {
        std::vector<uint32_t> found(3 * size_t(triangleCount));
        weldCornerPositions(vertices, vertexCount, indices, found.size(), found.data());
        cornerPositions = std::move(found);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool numberCornersByPosition(const float* vertices, uint32_t vertexCount, uint32_t* indices,
                             size_t cornerCount) {
    try {
        weldCornerPositions(vertices, vertexCount, indices, cornerCount, indices);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace stlmesh

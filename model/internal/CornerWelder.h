#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "Float3.h"
#include "ParallelFor.h"
#include "Prefetch.h"

// Welds the corners of a mesh with flat arrays and hashing, in time linear in
// the corner count and spread over a few threads, with a result that does not
// depend on the hashing or the threads.
//
// Corners is a view of the corners, numbered 0 ... n-1, that provides
//     using Key = WeldKey<N>;
//     bool key(uint32_t corner, Key& key) const;  // false: equals no corner
//     Float3 position(uint32_t corner) const;
//     Float3 normal(uint32_t corner) const;
//     const void* location(uint32_t corner) const;  // where its data lies
// Two corners weld when their keys are equal.
template <class Corners>
class CornerWelder {
public:
    // For every corner q below weldableCount, sets representative[q] to the
    // lowest-numbered corner whose key equals q's (q itself when there is
    // none, and for a corner without a key). Entries from weldableCount on
    // are left alone.
    static void findRepresentatives(const Corners& corners, uint32_t weldableCount,
                                    uint32_t* representative);

    // Makes one vertex per representative (a corner that is its own
    // representative), numbered in corner order, with that corner's exact
    // position and normal, and points every corner at its representative's
    // vertex. Replaces the three arrays; representative covers cornerCount
    // corners.
    static void emit(const Corners& corners, uint32_t cornerCount, const uint32_t* representative,
                     std::vector<float>& vertices, std::vector<float>& normals,
                     std::vector<uint32_t>& indices);

private:
    using Key = typename Corners::Key;

    // The corners one task takes in a pass over all of them. Small enough
    // that a mesh of a few tens of thousands of triangles is spread over
    // several threads too: short as its passes are, that was measured to
    // beat fewer threads, while big meshes are capped by the chunk counts.
    static constexpr uint32_t kCornersPerChunk = 1 << 15;

    // Marks a corner without a key between the counting and the filing.
    static constexpr uint32_t kWithoutKey = UINT32_MAX;

    // Open addressing over the keys of one bucket. A slot holds the key
    // itself, so a lookup never goes back to the data of an earlier corner,
    // which lies anywhere in memory. The table grows with the number of
    // distinct keys, not of corners: a file whose corners are all alike
    // needs only a small one.
    class KeyTable {
    public:
        void reset(uint64_t hashSeed, size_t cornerCount);
        // The corner that holds key, which becomes corner when none does.
        uint32_t findOrInsert(const Key& key, uint32_t corner);

    private:
        struct Slot {
            Key key;
            uint32_t cornerPlusOne;  // 0: empty
        };

        void grow();

        std::vector<Slot> slots;
        size_t used = 0;
        uint64_t seed = 0;
    };

    // How the corners are cut: contiguous chunks for filing, buckets small
    // enough that one bucket's table stays in the core's cache.
    struct Plan {
        uint32_t cornerCount;
        uint32_t chunkCount;
        uint32_t bucketBits;
        uint64_t seed;

        uint32_t bucketCount() const { return uint32_t(1) << bucketBits; }
        uint32_t chunkBegin(size_t chunk) const {
            return uint32_t(uint64_t(cornerCount) * chunk / chunkCount);
        }
        uint32_t bucketOf(uint64_t hash) const {
            return bucketBits == 0 ? 0 : uint32_t(hash >> (64 - bucketBits));
        }
    };

    static Plan planFor(uint32_t cornerCount);
    static std::vector<uint32_t> countPerChunkAndBucket(const Corners& corners, const Plan& plan,
                                                        uint32_t* representative);
    static std::vector<uint32_t> bucketStarts(const std::vector<uint32_t>& counts, const Plan& plan,
                                              std::vector<uint32_t>& chunkCursors);
    static void fileEntries(const Plan& plan, std::vector<uint32_t>& chunkCursors,
                            std::vector<uint32_t>& filed, uint32_t* representative);
    static void weldBucket(const Corners& corners, const Plan& plan, const uint32_t* first,
                           const uint32_t* last, KeyTable& table, uint32_t* representative);
    static size_t emitChunkCount(uint32_t cornerCount);
};

// --- Implementation ----------------------------------------------------------

template <class Corners>
typename CornerWelder<Corners>::Plan CornerWelder<Corners>::planFor(uint32_t cornerCount) {
    constexpr uint32_t kCornersPerBucket = 4096;
    constexpr uint32_t kMostBucketBits = 14;
    constexpr uint32_t kMostChunks = 32;
    uint32_t bucketBits = 0;
    while (bucketBits < kMostBucketBits &&
           (uint64_t(kCornersPerBucket) << bucketBits) < cornerCount) {
        ++bucketBits;
    }
    const uint32_t chunks = std::clamp<uint32_t>(cornerCount / kCornersPerChunk, 1, kMostChunks);
    // Any seed gives the same result; a varying one only defeats crafted collisions.
    const uint64_t seed = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) | 1;
    return Plan{cornerCount, chunks, bucketBits, seed};
}

template <class Corners>
void CornerWelder<Corners>::findRepresentatives(const Corners& corners, uint32_t weldableCount,
                                                uint32_t* representative) {
    const Plan plan = planFor(weldableCount);
    const std::vector<uint32_t> counts = countPerChunkAndBucket(corners, plan, representative);
    std::vector<uint32_t> chunkCursors;
    const std::vector<uint32_t> starts = bucketStarts(counts, plan, chunkCursors);
    std::vector<uint32_t> filed(starts.back());
    fileEntries(plan, chunkCursors, filed, representative);

    // Each task takes a run of buckets; as with chunks, a small mesh gets few
    // tasks, since starting a thread costs more than welding a few corners.
    const size_t taskCount = std::min<size_t>(plan.bucketCount(), plan.chunkCount * 2);
    parallelFor(taskCount, [&](size_t task) {
        KeyTable table;
        const size_t firstBucket = plan.bucketCount() * task / taskCount;
        const size_t lastBucket = plan.bucketCount() * (task + 1) / taskCount;
        for (size_t bucket = firstBucket; bucket < lastBucket; ++bucket) {
            weldBucket(corners, plan, filed.data() + starts[bucket],
                       filed.data() + starts[bucket + 1], table, representative);
        }
    });
}

// Notes each corner's bucket in representative, where the filing picks it up
// rather than reading the corner and hashing its key again; a corner without
// a key gets kWithoutKey, which no bucket number reaches.
template <class Corners>
std::vector<uint32_t> CornerWelder<Corners>::countPerChunkAndBucket(const Corners& corners,
                                                                    const Plan& plan,
                                                                    uint32_t* representative) {
    std::vector<uint32_t> counts(size_t(plan.chunkCount) * plan.bucketCount(), 0);
    parallelFor(plan.chunkCount, [&](size_t chunk) {
        uint32_t* chunkCounts = counts.data() + chunk * plan.bucketCount();
        Key key;
        for (uint32_t q = plan.chunkBegin(chunk); q < plan.chunkBegin(chunk + 1); ++q) {
            if (corners.key(q, key)) {
                const uint32_t bucket = plan.bucketOf(key.hash(plan.seed));
                ++chunkCounts[bucket];
                representative[q] = bucket;
            } else {
                representative[q] = kWithoutKey;
            }
        }
    });
    return counts;
}

// Buckets follow one another, and within a bucket the chunks keep their
// order, so every bucket lists its corners in ascending corner number.
template <class Corners>
std::vector<uint32_t> CornerWelder<Corners>::bucketStarts(const std::vector<uint32_t>& counts,
                                                          const Plan& plan,
                                                          std::vector<uint32_t>& chunkCursors) {
    std::vector<uint32_t> starts(size_t(plan.bucketCount()) + 1, 0);
    chunkCursors.assign(counts.size(), 0);
    uint32_t filed = 0;
    for (uint32_t bucket = 0; bucket < plan.bucketCount(); ++bucket) {
        starts[bucket] = filed;
        for (uint32_t chunk = 0; chunk < plan.chunkCount; ++chunk) {
            const size_t cell = size_t(chunk) * plan.bucketCount() + bucket;
            chunkCursors[cell] = filed;
            filed += counts[cell];
        }
    }
    starts[plan.bucketCount()] = filed;
    return starts;
}

// Corners without a key become their own representatives here.
template <class Corners>
void CornerWelder<Corners>::fileEntries(const Plan& plan, std::vector<uint32_t>& chunkCursors,
                                        std::vector<uint32_t>& filed, uint32_t* representative) {
    parallelFor(plan.chunkCount, [&](size_t chunk) {
        uint32_t* cursors = chunkCursors.data() + chunk * plan.bucketCount();
        for (uint32_t q = plan.chunkBegin(chunk); q < plan.chunkBegin(chunk + 1); ++q) {
            const uint32_t bucket = representative[q];
            if (bucket == kWithoutKey) {
                representative[q] = q;
            } else {
                filed[cursors[bucket]++] = q;
            }
        }
    });
}

// Corners come in ascending number, so the first corner of every key is the
// one that stays in the table. Their data lies scattered over memory:
// fetching it a few corners ahead hides the wait.
template <class Corners>
void CornerWelder<Corners>::weldBucket(const Corners& corners, const Plan& plan,
                                       const uint32_t* first, const uint32_t* last, KeyTable& table,
                                       uint32_t* representative) {
    constexpr ptrdiff_t kFetchAhead = 8;
    table.reset(plan.seed, size_t(last - first));
    Key key;
    for (const uint32_t* corner = first; corner != last; ++corner) {
        if (last - corner > kFetchAhead) prefetch(corners.location(corner[kFetchAhead]));
        corners.key(*corner, key);
        representative[*corner] = table.findOrInsert(key, *corner);
    }
}

// Room for one key per corner: a bucket holds no more distinct keys than
// corners, so the table grows at most once, and never when corners share
// keys as the corners of a real mesh do. Twice that room would cost a table
// twice the size, in memory the weld first has to map.
template <class Corners>
void CornerWelder<Corners>::KeyTable::reset(uint64_t hashSeed, size_t cornerCount) {
    constexpr size_t kLargestFirstSize = 1 << 14;
    seed = hashSeed;
    size_t size = 16;
    while (size < cornerCount && size < kLargestFirstSize) size *= 2;
    slots.assign(size, Slot{});
    used = 0;
}

template <class Corners>
uint32_t CornerWelder<Corners>::KeyTable::findOrInsert(const Key& key, uint32_t corner) {
    const size_t mask = slots.size() - 1;
    for (size_t at = key.hash(seed) & mask;; at = (at + 1) & mask) {
        Slot& slot = slots[at];
        if (slot.cornerPlusOne == 0) {
            slot = Slot{key, corner + 1};
            if (2 * ++used > slots.size()) grow();
            return corner;
        }
        if (slot.key == key) return slot.cornerPlusOne - 1;
    }
}

// Kept at most half full, so that probe runs stay short.
template <class Corners>
void CornerWelder<Corners>::KeyTable::grow() {
    std::vector<Slot> old(2 * slots.size(), Slot{});
    old.swap(slots);
    const size_t mask = slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.cornerPlusOne == 0) continue;
        size_t at = slot.key.hash(seed) & mask;
        while (slots[at].cornerPlusOne != 0) at = (at + 1) & mask;
        slots[at] = slot;
    }
}

template <class Corners>
size_t CornerWelder<Corners>::emitChunkCount(uint32_t cornerCount) {
    return std::clamp<size_t>(cornerCount / kCornersPerChunk, 1, 64);
}

// Three passes over chunks of corners: count the representatives of each
// chunk (which fixes where its vertices start), write the representatives'
// vertices, then point the other corners at them.
template <class Corners>
void CornerWelder<Corners>::emit(const Corners& corners, uint32_t cornerCount,
                                 const uint32_t* representative, std::vector<float>& vertices,
                                 std::vector<float>& normals, std::vector<uint32_t>& indices) {
    const size_t chunks = emitChunkCount(cornerCount);
    auto chunkBegin = [&](size_t chunk) {
        return uint32_t(uint64_t(cornerCount) * chunk / chunks);
    };
    std::vector<uint32_t> firstVertex(chunks + 1, 0);
    parallelFor(chunks, [&](size_t chunk) {
        uint32_t owned = 0;
        for (uint32_t q = chunkBegin(chunk); q < chunkBegin(chunk + 1); ++q) {
            owned += representative[q] == q;
        }
        firstVertex[chunk + 1] = owned;
    });
    for (size_t chunk = 0; chunk < chunks; ++chunk) firstVertex[chunk + 1] += firstVertex[chunk];

    const size_t vertexCount = firstVertex[chunks];
    vertices.assign(3 * vertexCount, 0.0f);
    normals.assign(3 * vertexCount, 0.0f);
    indices.assign(cornerCount, 0);
    parallelFor(chunks, [&](size_t chunk) {
        uint32_t vertex = firstVertex[chunk];
        for (uint32_t q = chunkBegin(chunk); q < chunkBegin(chunk + 1); ++q) {
            if (representative[q] != q) continue;
            const Float3 position = corners.position(q);
            const Float3 normal = corners.normal(q);
            float* v = vertices.data() + 3 * size_t(vertex);
            float* n = normals.data() + 3 * size_t(vertex);
            v[0] = position.x, v[1] = position.y, v[2] = position.z;
            n[0] = normal.x, n[1] = normal.y, n[2] = normal.z;
            indices[q] = vertex++;
        }
    });
    parallelFor(chunks, [&](size_t chunk) {
        for (uint32_t q = chunkBegin(chunk); q < chunkBegin(chunk + 1); ++q) {
            if (representative[q] != q) indices[q] = indices[representative[q]];
        }
    });
}

#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include <stlmesh/Float3.h>
#include <stlmesh/HugePages.h>
#include <stlmesh/ParallelFor.h>
#include <stlmesh/TaskScratch.h>

#include "WeldTable.h"
#include "WeldThreads.h"

namespace stlmesh {

// Welds the corners of a mesh with flat arrays and hashing, in time linear in
// the corner count and spread over a few threads, with a result that does not
// depend on the hashing or the threads.
//
// Corners is a view of the corners, numbered 0 ... n-1, that provides
//     using Key = WeldKey<N>;
//     bool key(uint32_t corner, Key& key) const;  // false: equals no corner
//     Float3 position(uint32_t corner) const;
//     Float3 normal(uint32_t corner) const;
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

    // findRepresentatives of the first weldableCount corners, then emit of
    // all cornerCount, for a caller that needs only the mesh: a pass over
    // the corners fewer than the two calls, since the last pass of the one
    // counts the representatives for the other.
    static void weld(const Corners& corners, uint32_t cornerCount, uint32_t weldableCount,
                     std::vector<float>& vertices, std::vector<float>& normals,
                     std::vector<uint32_t>& indices);

private:
    using Key = typename Corners::Key;

    // The corners one task takes in a pass over all of them. Small enough
    // that a mesh of a few tens of thousands of triangles is spread over
    // several threads too: short as its passes are, that was measured to
    // beat fewer threads, while big meshes are capped by the chunk counts.
    static constexpr uint32_t kCornersPerChunk = 1 << 15;

    // The corners welded among themselves before the buckets, each also
    // looked up among the window's before: the neighbours of a facet are
    // rarely further away in a file, and a window's table and keys still fit
    // in a core's second-level cache.
    static constexpr uint32_t kCornersPerWindow = WeldTable::kWindowCorners;

    // A keyed corner as the bucket weld reads it: its key copied out of the
    // corner's data, so that the weld reads memory in order and never goes
    // back to the corners, which lie anywhere in memory; fetching them was
    // most of the weld's time.
    struct Entry {
        Key key;
        uint32_t corner;
    };

    // A head's bucket, noted by the window weld for the filing; bucket
    // numbers take at most kMostBucketBits bits.
    using BucketNumber = uint16_t;
    static constexpr uint32_t kMostBucketBits = 14;
    // Marks a corner that is no head (or has no key), which no bucket
    // number reaches.
    static constexpr BucketNumber kWithoutKey = UINT16_MAX;

    // The keys one window has seen, each with the head it points at.
    struct Window {
        std::unique_ptr<Entry[]> keys{new Entry[kCornersPerWindow]};
        uint32_t keyCount = 0;
        WeldTable table;

        void reset(uint32_t cornerCount) {
            table.reset(cornerCount);
            keyCount = 0;
        }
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
    static std::vector<uint32_t> weldWindows(const Corners& corners, const Plan& plan,
                                             BucketNumber* buckets, uint32_t* representative);
    static std::vector<uint32_t> bucketStarts(const std::vector<uint32_t>& counts, const Plan& plan,
                                              std::vector<uint32_t>& chunkCursors);
    static std::vector<uint32_t> groupFirstBuckets(const std::vector<uint32_t>& starts,
                                                   const Plan& plan);
    static void fileEntries(const Corners& corners, const Plan& plan, const BucketNumber* buckets,
                            uint32_t firstBucket, uint32_t lastBucket, uint32_t firstEntry,
                            std::vector<uint32_t>& chunkCursors, Entry* entries);
    static void weldBuckets(const Plan& plan, const std::vector<uint32_t>& starts,
                            uint32_t firstBucket, uint32_t lastBucket, const Entry* entries,
                            uint32_t firstEntry, uint32_t* representative);
    static std::vector<uint32_t> representativesInChunks(const Corners& corners, const Plan& plan,
                                                         uint32_t* representative);
    static std::vector<uint32_t> followWindowHeads(const Plan& plan, uint32_t* representative);
    static void weldBucket(const Plan& plan, const Entry* first, const Entry* last,
                           WeldTable& table, uint32_t* representative);
    static size_t emitChunkCount(uint32_t cornerCount);
    static size_t threadsFor(uint32_t cornerCount);
    template <class Task>
    static void inParallel(uint32_t cornerCount, size_t taskCount, const Task& task);
    static void emitInChunks(const Corners& corners, const std::vector<uint32_t>& chunkBegins,
                             const std::vector<uint32_t>& representativeCounts,
                             const uint32_t* representative, std::vector<float>& vertices,
                             std::vector<float>& normals, std::vector<uint32_t>& indices);
};

// --- Implementation ----------------------------------------------------------

template <class Corners>
typename CornerWelder<Corners>::Plan CornerWelder<Corners>::planFor(uint32_t cornerCount) {
    constexpr uint32_t kCornersPerBucket = 4096;
    constexpr uint32_t kMostChunks = 64;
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
    representativesInChunks(corners, planFor(weldableCount), representative);
}

// The surplus corners beyond the weldable ones are their own vertices, at
// the end of the last chunk.
template <class Corners>
void CornerWelder<Corners>::weld(const Corners& corners, uint32_t cornerCount,
                                 uint32_t weldableCount, std::vector<float>& vertices,
                                 std::vector<float>& normals, std::vector<uint32_t>& indices) {
    const Plan plan = planFor(weldableCount);
    const std::unique_ptr<uint32_t[]> representative = newOnHugePages<uint32_t>(cornerCount);
    std::vector<uint32_t> counts = representativesInChunks(corners, plan, representative.get());
    for (uint32_t corner = weldableCount; corner < cornerCount; ++corner) {
        representative[corner] = corner;
    }
    counts.back() += cornerCount - weldableCount;
    std::vector<uint32_t> chunkBegins(plan.chunkCount + 1, cornerCount);
    for (uint32_t chunk = 0; chunk < plan.chunkCount; ++chunk) {
        chunkBegins[chunk] = plan.chunkBegin(chunk);
    }
    emitInChunks(corners, chunkBegins, counts, representative.get(), vertices, normals, indices);
}

// The buckets are filed and welded a group at a time, each group's entries
// in one buffer that is used again for the next, so that the copied keys
// take only part of the memory they would take at once. Returns how many
// corners of each chunk are their own representatives.
template <class Corners>
std::vector<uint32_t> CornerWelder<Corners>::representativesInChunks(const Corners& corners,
                                                                     const Plan& plan,
                                                                     uint32_t* representative) {
    const uint32_t weldableCount = plan.cornerCount;
    const std::unique_ptr<BucketNumber[]> buckets = newOnHugePages<BucketNumber>(weldableCount);
    const std::vector<uint32_t> counts = weldWindows(corners, plan, buckets.get(), representative);
    std::vector<uint32_t> chunkCursors;
    const std::vector<uint32_t> starts = bucketStarts(counts, plan, chunkCursors);
    const std::vector<uint32_t> groups = groupFirstBuckets(starts, plan);

    uint32_t mostEntries = 0;
    for (size_t group = 0; group + 1 < groups.size(); ++group) {
        mostEntries = std::max(mostEntries, starts[groups[group + 1]] - starts[groups[group]]);
    }
    const std::unique_ptr<Entry[]> entries = newOnHugePages<Entry>(mostEntries);
    for (size_t group = 0; group + 1 < groups.size(); ++group) {
        const uint32_t first = groups[group], last = groups[group + 1];
        fileEntries(corners, plan, buckets.get(), first, last, starts[first], chunkCursors,
                    entries.get());
        weldBuckets(plan, starts, first, last, entries.get(), starts[first], representative);
    }
    return followWindowHeads(plan, representative);
}

// Welds each chunk's corners window by window, in tables that stay in the
// core's cache: the corners of a file's neighbouring facets lie near one
// another, so most corners find their key earlier in their window or in the
// window before, whose table is kept for that. A corner found in neither is
// a head and goes on to the buckets, which weld across chunks and whatever
// the windows lost sight of; the first corner of a key is always a head, so
// the lowest head of a key is the lowest corner of all. Every other corner
// points at a head of its chunk for now (a key found in the window before is
// entered again with its head, for the next window to find); a corner
// without a key becomes its own representative. Notes the bucket of each
// head, and kWithoutKey for every other corner, which the filing then passes
// by.
template <class Corners>
std::vector<uint32_t> CornerWelder<Corners>::weldWindows(const Corners& corners, const Plan& plan,
                                                         BucketNumber* buckets,
                                                         uint32_t* representative) {
    std::vector<uint32_t> counts(size_t(plan.chunkCount) * plan.bucketCount(), 0);
    TaskScratch<std::array<Window, 2>> scratch(threadsFor(plan.cornerCount), [](auto& pair) {
        for (Window& window : pair) window.reset(kCornersPerWindow);
    });
    inParallel(plan.cornerCount, plan.chunkCount, [&](size_t chunk) {
        uint32_t* chunkCounts = counts.data() + chunk * plan.bucketCount();
        const auto lent = scratch.borrow();
        std::array<Window, 2>& windows = *lent;
        windows[1].reset(0);
        const uint32_t chunkEnd = plan.chunkBegin(chunk + 1);
        for (uint32_t begin = plan.chunkBegin(chunk), current = 0; begin < chunkEnd; current ^= 1) {
            const uint32_t end = begin + std::min(kCornersPerWindow, chunkEnd - begin);
            Window& window = windows[current];
            const Window& previous = windows[current ^ 1];
            window.reset(end - begin);
            for (uint32_t q = begin; q < end; ++q) {
                Entry& candidate = window.keys[window.keyCount];
                buckets[q] = kWithoutKey;
                if (!corners.key(q, candidate.key)) {
                    representative[q] = q;
                    continue;
                }
                const uint64_t hash = candidate.key.hash(plan.seed);
                const uint32_t holder = window.table.findOrInsert(
                    window.keyCount, uint32_t(hash),
                    [&](uint32_t held) { return window.keys[held].key == candidate.key; });
                if (holder == window.keyCount) {
                    ++window.keyCount;
                    const uint32_t earlier = previous.table.find(
                        uint32_t(hash),
                        [&](uint32_t held) { return previous.keys[held].key == candidate.key; });
                    if (earlier != WeldTable::kAbsent) {
                        candidate.corner = previous.keys[earlier].corner;
                    } else {
                        candidate.corner = q;
                        const uint32_t bucket = plan.bucketOf(hash);
                        ++chunkCounts[bucket];
                        buckets[q] = BucketNumber(bucket);
                    }
                }
                representative[q] = window.keys[holder].corner;
            }
            begin = end;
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

// Runs of buckets, each holding at most about half as many entries as there
// are corners (or a few hundred thousand, whichever is more): the windows
// leave fewer heads than that in a file whose neighbouring facets lie near
// one another, so one group usually takes them all, while a file in random
// order is welded in two, which keeps the keys held at once to 14 bytes a
// corner. Every group costs a pass over the corners' bucket numbers. Ends
// with bucketCount.
template <class Corners>
std::vector<uint32_t> CornerWelder<Corners>::groupFirstBuckets(const std::vector<uint32_t>& starts,
                                                               const Plan& plan) {
    constexpr uint32_t kGroups = 2;
    constexpr uint32_t kFewestEntriesPerGroup = 1 << 18;
    const uint32_t perGroup = std::max(kFewestEntriesPerGroup, plan.cornerCount / kGroups + 1);
    std::vector<uint32_t> groups = {0};
    for (uint32_t bucket = 1; bucket < plan.bucketCount(); ++bucket) {
        if (starts[bucket + 1] - starts[groups.back()] > perGroup) groups.push_back(bucket);
    }
    groups.push_back(plan.bucketCount());
    return groups;
}

// Copies the key of every corner of buckets [firstBucket, lastBucket) to its
// place in entries, which starts at entry number firstEntry.
template <class Corners>
void CornerWelder<Corners>::fileEntries(const Corners& corners, const Plan& plan,
                                        const BucketNumber* buckets, uint32_t firstBucket,
                                        uint32_t lastBucket, uint32_t firstEntry,
                                        std::vector<uint32_t>& chunkCursors, Entry* entries) {
    inParallel(plan.cornerCount, plan.chunkCount, [&](size_t chunk) {
        uint32_t* cursors = chunkCursors.data() + chunk * plan.bucketCount();
        const uint32_t chunkEnd = plan.chunkBegin(chunk + 1);
        for (uint32_t q = plan.chunkBegin(chunk); q < chunkEnd; ++q) {
            const uint32_t bucket = buckets[q];
            if (bucket < firstBucket || bucket >= lastBucket) continue;
            Entry& entry = entries[cursors[bucket]++ - firstEntry];
            corners.key(q, entry.key);
            entry.corner = q;
        }
    });
}

// entries starts at entry number firstEntry, as starts counts them. Each task takes
// a run of buckets; as with chunks, a small mesh gets few tasks, since
// starting a thread costs more than welding a few corners.
template <class Corners>
void CornerWelder<Corners>::weldBuckets(const Plan& plan, const std::vector<uint32_t>& starts,
                                        uint32_t firstBucket, uint32_t lastBucket,
                                        const Entry* entries, uint32_t firstEntry,
                                        uint32_t* representative) {
    const size_t bucketCount = lastBucket - firstBucket;
    const size_t taskCount = std::min<size_t>(bucketCount, plan.chunkCount * 2);
    uint32_t mostEntries = 0;
    for (uint32_t bucket = firstBucket; bucket < lastBucket; ++bucket) {
        mostEntries = std::max(mostEntries, starts[bucket + 1] - starts[bucket]);
    }
    TaskScratch<WeldTable> tables(threadsFor(plan.cornerCount),
                                  [&](WeldTable& table) { table.reset(mostEntries); });
    inParallel(plan.cornerCount, taskCount, [&](size_t task) {
        const auto lent = tables.borrow();
        WeldTable& table = *lent;
        const size_t taskFirst = firstBucket + bucketCount * task / taskCount;
        const size_t taskLast = firstBucket + bucketCount * (task + 1) / taskCount;
        for (size_t bucket = taskFirst; bucket < taskLast; ++bucket) {
            weldBucket(plan, entries + (starts[bucket] - firstEntry),
                       entries + (starts[bucket + 1] - firstEntry), table, representative);
        }
    });
}

// Once the heads are welded, points every corner at its head's
// representative. A head lies in its corners' chunk, so no task reads what
// another writes: the only corners of other chunks read are representatives
// of themselves, which are not written.
// Returns how many corners of each chunk are their own representatives.
template <class Corners>
std::vector<uint32_t> CornerWelder<Corners>::followWindowHeads(const Plan& plan,
                                                               uint32_t* representative) {
    std::vector<uint32_t> representativeCounts(plan.chunkCount, 0);
    inParallel(plan.cornerCount, plan.chunkCount, [&](size_t chunk) {
        uint32_t own = 0;
        const uint32_t chunkEnd = plan.chunkBegin(chunk + 1);
        for (uint32_t q = plan.chunkBegin(chunk); q < chunkEnd; ++q) {
            const uint32_t head = representative[q];
            const uint32_t headRepresentative = representative[head];
            if (headRepresentative != head) representative[q] = headRepresentative;
            own += headRepresentative == q;
        }
        representativeCounts[chunk] = own;
    });
    return representativeCounts;
}

// Entries come in ascending corner number, so the first entry of every key
// is the one that stays in the table. A head that is the first of its key
// already points at itself; only the others are written, which spares most
// of the writes to memory far apart.
template <class Corners>
void CornerWelder<Corners>::weldBucket(const Plan& plan, const Entry* first, const Entry* last,
                                       WeldTable& table, uint32_t* representative) {
    table.reset(size_t(last - first));
    for (uint32_t index = 0; first + index != last; ++index) {
        const Entry& entry = first[index];
        const uint32_t holder =
            table.findOrInsert(index, uint32_t(entry.key.hash(plan.seed)),
                               [&](uint32_t held) { return first[held].key == entry.key; });
        if (holder != index) representative[entry.corner] = first[holder].corner;
    }
}

template <class Corners>
size_t CornerWelder<Corners>::threadsFor(uint32_t cornerCount) {
    return weldThreadCount(cornerCount);
}

template <class Corners>
template <class Task>
void CornerWelder<Corners>::inParallel(uint32_t cornerCount, size_t taskCount, const Task& task) {
    parallelFor(taskCount, task, threadsFor(cornerCount));
}

template <class Corners>
size_t CornerWelder<Corners>::emitChunkCount(uint32_t cornerCount) {
    return std::clamp<size_t>(cornerCount / kCornersPerChunk, 1, 64);
}

// Counts the representatives of each chunk of corners, which fixes where
// its vertices start.
template <class Corners>
void CornerWelder<Corners>::emit(const Corners& corners, uint32_t cornerCount,
                                 const uint32_t* representative, std::vector<float>& vertices,
                                 std::vector<float>& normals, std::vector<uint32_t>& indices) {
    const size_t chunks = emitChunkCount(cornerCount);
    std::vector<uint32_t> chunkBegins(chunks + 1);
    for (size_t chunk = 0; chunk <= chunks; ++chunk) {
        chunkBegins[chunk] = uint32_t(uint64_t(cornerCount) * chunk / chunks);
    }
    std::vector<uint32_t> representativeCounts(chunks, 0);
    inParallel(cornerCount, chunks, [&](size_t chunk) {
        uint32_t own = 0;
        for (uint32_t q = chunkBegins[chunk]; q < chunkBegins[chunk + 1]; ++q) {
            own += representative[q] == q;
        }
        representativeCounts[chunk] = own;
    });
    emitInChunks(corners, chunkBegins, representativeCounts, representative, vertices, normals,
                 indices);
}

// Two passes over the chunks of corners, chunk c from chunkBegins[c] to
// chunkBegins[c + 1] with representativeCounts[c] representatives: write the
// representatives' vertices, then point the other corners at them.
template <class Corners>
void CornerWelder<Corners>::emitInChunks(const Corners& corners,
                                         const std::vector<uint32_t>& chunkBegins,
                                         const std::vector<uint32_t>& representativeCounts,
                                         const uint32_t* representative,
                                         std::vector<float>& vertices, std::vector<float>& normals,
                                         std::vector<uint32_t>& indices) {
    const size_t chunks = representativeCounts.size();
    std::vector<uint32_t> firstVertex(chunks + 1, 0);
    for (size_t chunk = 0; chunk < chunks; ++chunk) {
        firstVertex[chunk + 1] = firstVertex[chunk] + representativeCounts[chunk];
    }
    const size_t vertexCount = firstVertex[chunks];
    resizeOnHugePages(vertices, 3 * vertexCount);
    resizeOnHugePages(normals, 3 * vertexCount);
    resizeOnHugePages(indices, size_t(chunkBegins[chunks]));
    inParallel(chunkBegins[chunks], chunks, [&](size_t chunk) {
        uint32_t vertex = firstVertex[chunk];
        for (uint32_t q = chunkBegins[chunk]; q < chunkBegins[chunk + 1]; ++q) {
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
    inParallel(chunkBegins[chunks], chunks, [&](size_t chunk) {
        for (uint32_t q = chunkBegins[chunk]; q < chunkBegins[chunk + 1]; ++q) {
            if (representative[q] != q) indices[q] = indices[representative[q]];
        }
    });
}

}  // namespace stlmesh

#include "RecordStreamWelder.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <numeric>

#include <stlmesh/HugePages.h>
#include <stlmesh/ParallelFor.h>
#include <stlmesh/Prefetch.h>
#include <stlmesh/StlModel.h>

#include "BucketPlaces.h"
#include "RecordCorners.h"
#include "WeldTable.h"
#include "WeldThreads.h"

namespace stlmesh {

// The limit the model states is this weld's.
static_assert(RecordStreamWelder::kMostRecords == StlModel::kMostBinaryRecords);

namespace {

// Distinct vertices a partition's table is meant to hold at most, so that it
// stays in a core's cache; a mesh has at most three per record.
constexpr uint64_t kVerticesPerPartition = 4096;
constexpr uint32_t kMostPartitionBits = 12;
// The fewest corners per task of a pass over the chunk's corners (rangeCount).
constexpr uint32_t kCornersPerRange = 1 << 15;
constexpr size_t kMostRanges = 64;

// The corners [begin, end) of one of the ranges a pass is cut into, taken
// once before its loop: the loop's writes through member arrays keep the
// compiler from working the end out only once itself, and it is a division.
struct CornerSpan {
    uint32_t begin, end;
};

CornerSpan spanOfRange(uint32_t cornerCount, size_t ranges, size_t range) {
    return CornerSpan{uint32_t(uint64_t(cornerCount) * range / ranges),
                      uint32_t(uint64_t(cornerCount) * (range + 1) / ranges)};
}

// Scratch that has room for count elements, grown where it lacks it.
template <class T>
void holdAtLeast(MappedArray<T>& array, size_t count) {
    if (array.size() < count) array.resize(count);
}

}  // namespace

RecordStreamWelder::RecordStreamWelder(uint64_t recordCount, std::vector<uint32_t>& indexArray,
                                       bool byPositionAlone)
    : indices(indexArray), keysNormals(!byPositionAlone), partitionBits(0) {
    while (partitionBits < kMostPartitionBits &&
           (kVerticesPerPartition << partitionBits) < 3 * recordCount) {
        ++partitionBits;
    }
    partitionCount = size_t(1) << partitionBits;
    cornerTotal = 3 * recordCount;
    threadCount = weldThreadCount(cornerTotal);
    // Any seed gives the same result; a varying one only defeats crafted collisions.
    seed = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) | 1;
    slots.resize(partitionCount * slotsPerPartition);
    std::fill(slots.data(), slots.data() + slots.size(), Slot{0, kWithoutKey});
    usedSlots.assign(partitionCount, 0);
}

// Inlined into the weld's loops, as RecordCorners::key is; the test of
// keysNormals goes the same way for every corner of a weld.
[[gnu::always_inline]] inline bool RecordStreamWelder::keyOf(uint32_t chunkCorner, Key& key) const {
    const RecordCorners corners(chunkRecords);
    if (keysNormals) return corners.key(chunkCorner, key);
    const Float3 p = corners.position(chunkCorner);
    const float values[6] = {p.x, p.y, p.z, 0.0f, 0.0f, 0.0f};
    return key.set(values);
}

void RecordStreamWelder::weldRecords(const unsigned char* records, uint32_t recordCount) {
    chunkRecords = records;
    chunkFirstCorner = uint32_t(indices.size());
    const uint32_t cornerCount = 3 * recordCount;
    holdAtLeast(partitionOf, cornerCount);
    holdAtLeast(filed, cornerCount);
    holdAtLeast(found, cornerCount);
    holdAtLeast(vertexOf, cornerCount);
    fileByPartition(cornerCount);
    makeRoomForFiled(cornerCount);
    // A small chunk is not worth starting threads for.
    const size_t tasks = std::min({partitionCount, 2 * threadCount, rangeCount(cornerCount)});
    inParallel(tasks, [&](size_t task) {
        lookUp(partitionCount * task / tasks, partitionCount * (task + 1) / tasks);
    });
    numberNewVertices(cornerCount);
}

// Ranges of at least kCornersPerRange corners, and no more of them than
// threads. A range's first window has no window before it, so the corners
// its neighbours would have answered go on to the partitions, where a key
// seen before costs two records fetched from memory; and a pass of one range
// per thread takes one round of tasks where more take two. Against ranges of
// 2^15 corners alone (24 to a chunk), one range per thread took 0.96 of the
// CPU time of a 5M-triangle read on 15 cores for 0.97 of its wall time, 0.92
// for 0.98 at 20M, and 0.93-0.95 of the user time at 1.1M on one core, where
// the look-up took 32 ms against 43 (paired runs). Ranges of 2^15 corners
// against 2^14 had taken 0.92 of the CPU time at 5M.
size_t RecordStreamWelder::rangeCount(uint32_t cornerCount) const {
    return std::clamp<size_t>(cornerCount / kCornersPerRange, 1,
                              std::min(kMostRanges, threadCount));
}

// The threads follow the whole file's size, as the weld of a file read whole
// does, rather than a chunk's: a chunk's passes work in cache (the chunk, a
// window's table, a partition's table) and gain from many threads, but at
// 1.1M triangles 12 threads took 0.95 of the CPU time of 15 for the same
// wall time, while at 5M 10 or 12 took 4% more wall time than 15 (paired
// runs on 15 cores).
void RecordStreamWelder::inParallel(size_t taskCount,
                                    const std::function<void(size_t task)>& task) const {
    parallelFor(taskCount, task, threadCount);
}

void RecordStreamWelder::finish() {
    windowTables.reset();
    slots.resize(0);
    partitionOf.resize(0);
    filed.resize(0);
    found.resize(0);
    vertexOf.resize(0);
}

// Each range welds its corners window by window (weldWindows) and counts the
// corners that go on per partition; the counts fix where each range's
// corners go, so that every partition lists its corners in ascending order,
// each with its hash bits, so that the look-up reads a corner's record only
// for a slot of equal bits.
void RecordStreamWelder::fileByPartition(uint32_t cornerCount) {
    const size_t ranges = rangeCount(cornerCount);
    std::vector<uint32_t> cursors(ranges * partitionCount, 0);
    if (!windowTables) {
        windowTables = std::make_unique<TaskScratch<WindowPair>>(
            std::min(ranges, threadCount), [](WindowPair& pair) {
                for (WeldTable& table : pair) table.reset(WeldTable::kWindowCorners);
            });
    }
    inParallel(ranges, [&](size_t range) {
        const CornerSpan span = spanOfRange(cornerCount, ranges, range);
        const auto lent = windowTables->borrow();
        weldWindows(span.begin, span.end, cursors.data() + range * partitionCount, *lent);
    });
    placeByBucketThenChunk(cursors.data(), ranges, partitionCount, filedStarts);
    inParallel(ranges, [&](size_t range) {
        uint32_t* cursor = cursors.data() + range * partitionCount;
        const CornerSpan span = spanOfRange(cornerCount, ranges, range);
        for (uint32_t q = span.begin; q < span.end; ++q) {
            if (partitionOf[q] == kWithoutKey) {
                found[q] = chunkFirstCorner + q;  // equals nothing: a vertex of its own
            } else if (partitionOf[q] != kSeenInWindow) {
                filed[cursor[partitionOf[q]]++] = HashedCorner{q, found[q]};
            }
        }
    });
}

// Welds the corners [begin, end) window by window, each corner also looked
// up in the window before, whose table is kept for that. A corner whose key
// either holds is not filed: it notes in vertexOf the filed corner of its
// key, whose answer it takes after the look-up, since both would find the
// same. A filed corner keeps its hash bits in found until it is filed;
// counts gets the filed corners of each partition. windows are the range's
// two tables.
void RecordStreamWelder::weldWindows(uint32_t begin, uint32_t end, uint32_t* counts,
                                     WindowPair& windows) {
    uint32_t windowBegins[2] = {begin, begin};
    size_t current = 1;
    windows[1].reset(0);
    Key key, other;
    auto filedCornerOf = [&](uint32_t corner) {
        return partitionOf[corner] == kSeenInWindow ? vertexOf[corner] : corner;
    };
    for (uint32_t q = begin; q < end; ++q) {
        if ((q - begin) % WeldTable::kWindowCorners == 0) {
            current ^= 1;
            windowBegins[current] = q;
            windows[current].reset(std::min(WeldTable::kWindowCorners, end - q));
        }
        if (!keyOf(q, key)) {
            partitionOf[q] = kWithoutKey;
            continue;
        }
        const uint64_t hash = key.hash(seed);
        const uint32_t windowBegin = windowBegins[current];
        const uint32_t first =
            windowBegin +
            windows[current].findOrInsert(q - windowBegin, uint32_t(hash), [&](uint32_t held) {
                keyOf(windowBegin + held, other);
                return other == key;
            });
        if (first != q) {
            partitionOf[q] = kSeenInWindow;
            vertexOf[q] = filedCornerOf(first);
            continue;
        }
        const uint32_t previousBegin = windowBegins[current ^ 1];
        const uint32_t earlier = windows[current ^ 1].find(uint32_t(hash), [&](uint32_t held) {
            keyOf(previousBegin + held, other);
            return other == key;
        });
        if (earlier != WeldTable::kAbsent) {
            partitionOf[q] = kSeenInWindow;
            vertexOf[q] = filedCornerOf(previousBegin + earlier);
            continue;
        }
        partitionOf[q] = partitionOfHash(hash);
        found[q] = uint32_t(hash);
        ++counts[partitionOf[q]];
    }
}

// Grows the tables before the look-up, so that none grows while it is
// searched: a partition meets at most as many new keys as it has filed
// corners, and a table is kept at most three quarters full, which keeps
// probe runs short. Tables that must grow take room at once for the keys
// the records to come are likely to bring, at the rate per record so far,
// so that they grow about once rather than at every other chunk: each
// growth writes every table anew, and at 1.1M triangles the growths took
// 10 ms of the weld's 170 on one core, against 2.4 ms. They take at most
// four times the room they need, so that a file whose first records repeat
// no corner does not make room for a mesh it may not be.
void RecordStreamWelder::makeRoomForFiled(uint32_t cornerCount) {
    size_t most = 0;
    for (size_t p = 0; p < partitionCount; ++p) {
        most = std::max<size_t>(most, usedSlots[p] + filedStarts[p + 1] - filedStarts[p]);
    }
    size_t size = slotsPerPartition;
    while (4 * most > 3 * size) size *= 2;
    if (size == slotsPerPartition) return;
    const uint64_t cornersSoFar = uint64_t(chunkFirstCorner) + cornerCount;
    const uint64_t keysSoFar = std::accumulate(usedSlots.begin(), usedSlots.end(), uint64_t(0)) +
                               filedStarts[partitionCount];
    const uint64_t expectedPerTable = keysSoFar * cornerTotal / cornersSoFar / partitionCount;
    const size_t largest = 4 * size;
    while (4 * expectedPerTable > 3 * size && size < largest) size *= 2;
    growTables(size);
}

// Every table grows to slotCount slots where the block lies, the block
// itself extended by moving its pages rather than copying them, so that the
// old tables and the new never take memory side by side. Partition p moves
// from p * old to p * new: those whose new place lies past the old place of
// every partition not yet moved go first, all at once, then the next lower
// run; only partition 0 overlaps its own old place, and goes last, from a
// copy. The hash bits in each slot place it again without reading any
// vertex.
void RecordStreamWelder::growTables(size_t slotCount) {
    const size_t oldCount = slotsPerPartition;
    const size_t factor = slotCount / oldCount;
    slots.resize(partitionCount * slotCount);
    slotsPerPartition = slotCount;
    Slot* const all = slots.data();
    auto move = [&](size_t p, const Slot* old) {
        Slot* const table = all + p * slotCount;
        std::fill(table, table + slotCount, Slot{0, kWithoutKey});
        for (size_t i = 0; i < oldCount; ++i) {
            if (old[i].firstCorner == kWithoutKey) continue;
            size_t at = old[i].hashBits & (slotCount - 1);
            while (table[at].firstCorner != kWithoutKey) at = (at + 1) & (slotCount - 1);
            table[at] = old[i];
        }
    };
    for (size_t end = partitionCount, begin; end > 1; end = begin) {
        begin = std::max<size_t>(1, (end + factor - 1) / factor);
        const size_t tasks = std::clamp<size_t>((end - begin) * slotCount / kCornersPerRange, 1,
                                                std::min(end - begin, kMostRanges));
        inParallel(tasks, [&](size_t task) {
            const size_t last = begin + (end - begin) * (task + 1) / tasks;
            for (size_t p = begin + (end - begin) * task / tasks; p < last; ++p) {
                move(p, all + p * oldCount);
            }
        });
    }
    const std::vector<Slot> first(all, all + oldCount);
    move(0, first.data());
}

// A corner's table slot is fetched ahead, from the hash bits filed with it;
// its record is read only when a slot's bits equal them, which is nearly
// always a key seen before. A partition gets a few dozen corners of a
// chunk, so the fetching runs on across the partitions of the range: the
// filed corners of neighbouring partitions follow one another.
void RecordStreamWelder::lookUp(size_t firstPartition, size_t lastPartition) {
    constexpr size_t kSlotAhead = 8;
    const size_t end = filedStarts[lastPartition];
    const size_t mask = slotsPerPartition - 1;
    size_t aheadPartition = firstPartition;
    auto fetchAhead = [&](size_t i) {
        while (filedStarts[aheadPartition + 1] <= i) ++aheadPartition;
        prefetch(tableOf(aheadPartition) + (filed[i].hashBits & mask));
    };
    size_t i = filedStarts[firstPartition];
    for (size_t ahead = i; ahead < std::min(end, i + kSlotAhead); ++ahead) fetchAhead(ahead);
    for (size_t p = firstPartition; p < lastPartition; ++p) {
        for (; i < filedStarts[p + 1]; ++i) {
            if (i + kSlotAhead < end) fetchAhead(i + kSlotAhead);
            found[filed[i].corner] = findOrInsert(uint32_t(p), filed[i]);
        }
    }
}

// The table has room (makeRoomForFiled).
uint32_t RecordStreamWelder::findOrInsert(uint32_t partition, const HashedCorner& filedCorner) {
    Slot* const table = tableOf(partition);
    const size_t mask = slotsPerPartition - 1;
    Key key;
    bool keyRead = false;
    for (size_t at = filedCorner.hashBits & mask;; at = (at + 1) & mask) {
        Slot& slot = table[at];
        if (slot.firstCorner == kWithoutKey) {
            const uint32_t corner = chunkFirstCorner + filedCorner.corner;
            slot = Slot{filedCorner.hashBits, corner};
            ++usedSlots[partition];
            return corner;
        }
        if (slot.hashBits != filedCorner.hashBits) continue;
        if (!keyRead) {
            keyOf(filedCorner.corner, key);
            keyRead = true;
        }
        if (sameKey(key, slot.firstCorner)) return slot.firstCorner;
    }
}

// A corner of an earlier chunk is compared as its vertex.
bool RecordStreamWelder::sameKey(const Key& key, uint32_t corner) const {
    Key other;
    if (corner >= chunkFirstCorner) {
        keyOf(corner - chunkFirstCorner, other);
    } else {
        const float* v = vertexData.data() + 6 * size_t(indices[corner]);
        const float values[6] = {v[0],
                                 v[1],
                                 v[2],
                                 keysNormals ? v[3] : 0.0f,
                                 keysNormals ? v[4] : 0.0f,
                                 keysNormals ? v[5] : 0.0f};
        other.set(values);
    }
    return key == other;
}

// Vertices are numbered in corner order: each range gives the corners that
// were not filed their filed corner's answer and counts the corners that
// start a vertex, which fixes its first number, then writes them; then every
// corner takes its vertex.
void RecordStreamWelder::numberNewVertices(uint32_t cornerCount) {
    const size_t ranges = rangeCount(cornerCount);
    std::vector<uint32_t> firstVertex(ranges + 1, 0);
    inParallel(ranges, [&](size_t range) {
        uint32_t owned = 0;
        const CornerSpan span = spanOfRange(cornerCount, ranges, range);
        for (uint32_t q = span.begin; q < span.end; ++q) {
            if (partitionOf[q] == kSeenInWindow) found[q] = found[vertexOf[q]];
            owned += found[q] == chunkFirstCorner + q;
        }
        firstVertex[range + 1] = owned;
    });
    firstVertex[0] = vertexTotal;
    for (size_t range = 0; range < ranges; ++range) firstVertex[range + 1] += firstVertex[range];
    // Between look-ups, so the block may move.
    const size_t oldSize = vertexData.size();
    vertexData.resize(6 * size_t(firstVertex[ranges]));
    prefaultInParallel(vertexData.data() + oldSize, (vertexData.size() - oldSize) * sizeof(float));
    vertexTotal = firstVertex[ranges];
    indices.resize(size_t(chunkFirstCorner) + cornerCount);
    const RecordCorners corners(chunkRecords);
    inParallel(ranges, [&](size_t range) {
        uint32_t vertex = firstVertex[range];
        const CornerSpan span = spanOfRange(cornerCount, ranges, range);
        for (uint32_t q = span.begin; q < span.end; ++q) {
            if (found[q] != chunkFirstCorner + q) continue;
            const Float3 position = corners.position(q);
            const Float3 normal = corners.normal(q);
            float* out = vertexData.data() + 6 * size_t(vertex);
            out[0] = position.x, out[1] = position.y, out[2] = position.z;
            out[3] = normal.x, out[4] = normal.y, out[5] = normal.z;
            vertexOf[q] = vertex++;
        }
    });
    inParallel(ranges, [&](size_t range) {
        const CornerSpan span = spanOfRange(cornerCount, ranges, range);
        for (uint32_t q = span.begin; q < span.end; ++q) {
            const uint32_t first = found[q];
            indices[chunkFirstCorner + q] =
                first >= chunkFirstCorner ? vertexOf[first - chunkFirstCorner] : indices[first];
        }
    });
}

// The top bits of the hash, so that the slot's bits, taken from the bottom,
// still spread a partition's keys over its table.
uint32_t RecordStreamWelder::partitionOfHash(uint64_t hash) const {
    return partitionBits == 0 ? 0 : uint32_t(hash >> (64 - partitionBits));
}

}  // namespace stlmesh

#include "RecordStreamWelder.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>

#include <stlmesh/HugePages.h>
#include <stlmesh/ParallelFor.h>
#include <stlmesh/Prefetch.h>
#include <stlmesh/StlModel.h>

#include "RecordCorners.h"
#include "WeldTable.h"

namespace stlmesh {

// The limit the model states is this weld's.
static_assert(RecordStreamWelder::kMostRecords == StlModel::kMostBinaryRecords);

namespace {

// Distinct vertices a partition's table is meant to hold at most, so that it
// stays in a core's cache; a mesh has at most three per record.
constexpr uint64_t kVerticesPerPartition = 4096;
constexpr uint32_t kMostPartitionBits = 12;
// Corners per task of a pass over the chunk's corners.
constexpr uint32_t kCornersPerRange = 1 << 14;
constexpr size_t kMostRanges = 64;

// A chunk's passes work in cache (the chunk, a window's table, a partition's
// table) and wait on it rather than on memory, so they gain from every core,
// not just the few that memory-bound passes keep to: at 5M triangles the read
// took 0.39 s on 15 cores against 0.49 s on 8, for 8% more CPU time.
void onAllCores(size_t taskCount, const std::function<void(size_t task)>& task) {
    parallelFor(taskCount, task, usableCoreCount());
}

size_t rangeCount(uint32_t cornerCount) {
    return std::clamp<size_t>(cornerCount / kCornersPerRange, 1, kMostRanges);
}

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

}  // namespace

RecordStreamWelder::RecordStreamWelder(uint64_t recordCount, std::vector<float>& interleavedArray,
                                       std::vector<uint32_t>& indexArray)
    : interleaved(interleavedArray), indices(indexArray), partitionBits(0) {
    while (partitionBits < kMostPartitionBits &&
           (kVerticesPerPartition << partitionBits) < 3 * recordCount) {
        ++partitionBits;
    }
    // Any seed gives the same result; a varying one only defeats crafted collisions.
    seed = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) | 1;
    partitions.resize(size_t(1) << partitionBits);
    // Every record gives its three indices, so their pages are all mapped in
    // now, on every core; the vertices, whose count is not known, are mapped
    // as each chunk adds them.
    interleaved.reserve(size_t(18 * recordCount));
    adviseHugePages(interleaved.data(), interleaved.capacity() * sizeof(float));
    reserveOnHugePages(indices, size_t(3 * recordCount));
}

void RecordStreamWelder::weldRecords(const unsigned char* records, uint32_t recordCount) {
    chunkRecords = records;
    const uint32_t cornerCount = 3 * recordCount;
    partitionOf.resize(cornerCount);
    filed.resize(cornerCount);
    found.resize(cornerCount);
    vertexOf.resize(cornerCount);
    fileByPartition(cornerCount);
    // A small chunk is not worth starting threads for.
    const size_t tasks =
        std::min({partitions.size(), 2 * usableCoreCount(), rangeCount(cornerCount)});
    auto overPartitions = [&](void (RecordStreamWelder::*step)(size_t, size_t)) {
        onAllCores(tasks, [&](size_t task) {
            (this->*step)(partitions.size() * task / tasks, partitions.size() * (task + 1) / tasks);
        });
    };
    overPartitions(&RecordStreamWelder::lookUp);
    takeWindowAnswers(cornerCount);
    numberNewVertices(cornerCount);
    overPartitions(&RecordStreamWelder::settleNewSlots);
}

// Each range counts its corners per partition; the counts fix where each
// range's corners go, so that every partition lists its corners in
// ascending order. A corner whose key an earlier corner of its window holds
// is not filed: it notes that corner in vertexOf, whose answer it takes
// after the look-up, since both would find the same.
void RecordStreamWelder::fileByPartition(uint32_t cornerCount) {
    const size_t ranges = rangeCount(cornerCount);
    const size_t partitionCount = partitions.size();
    std::vector<uint32_t> cursors(ranges * partitionCount, 0);
    const RecordCorners corners(chunkRecords);
    onAllCores(ranges, [&](size_t range) {
        uint32_t* counts = cursors.data() + range * partitionCount;
        WeldTable window;
        Key key, other;
        const CornerSpan span = spanOfRange(cornerCount, ranges, range);
        uint32_t windowBegin = span.begin;
        for (uint32_t q = span.begin; q < span.end; ++q) {
            if ((q - span.begin) % WeldTable::kWindowCorners == 0) {
                windowBegin = q;
                window.reset(std::min(WeldTable::kWindowCorners, span.end - q));
            }
            if (!corners.key(q, key)) {
                partitionOf[q] = kWithoutKey;
                continue;
            }
            const uint64_t hash = key.hash(seed);
            const uint32_t first =
                windowBegin +
                window.findOrInsert(q - windowBegin, uint32_t(hash), [&](uint32_t held) {
                    corners.key(windowBegin + held, other);
                    return other == key;
                });
            if (first != q) {
                partitionOf[q] = kSeenInWindow;
                vertexOf[q] = first;
                continue;
            }
            partitionOf[q] = partitionOfHash(hash);
            ++counts[partitionOf[q]];
        }
    });
    filedStarts.assign(partitionCount + 1, 0);
    uint32_t total = 0;
    for (size_t partition = 0; partition < partitionCount; ++partition) {
        filedStarts[partition] = total;
        for (size_t range = 0; range < ranges; ++range) {
            const uint32_t count = cursors[range * partitionCount + partition];
            cursors[range * partitionCount + partition] = total;
            total += count;
        }
    }
    filedStarts[partitionCount] = total;
    onAllCores(ranges, [&](size_t range) {
        uint32_t* cursor = cursors.data() + range * partitionCount;
        const CornerSpan span = spanOfRange(cornerCount, ranges, range);
        for (uint32_t q = span.begin; q < span.end; ++q) {
            if (partitionOf[q] == kWithoutKey) {
                found[q] = kPending | q;  // equals nothing: a vertex of its own
            } else if (partitionOf[q] != kSeenInWindow) {
                filed[cursor[partitionOf[q]]++] = q;
            }
        }
    });
}

// The first corner of a key in a window was looked up, and is never itself
// one that takes another's answer.
void RecordStreamWelder::takeWindowAnswers(uint32_t cornerCount) {
    const size_t ranges = rangeCount(cornerCount);
    onAllCores(ranges, [&](size_t range) {
        const CornerSpan span = spanOfRange(cornerCount, ranges, range);
        for (uint32_t q = span.begin; q < span.end; ++q) {
            if (partitionOf[q] == kSeenInWindow) found[q] = found[vertexOf[q]];
        }
    });
}

// Two waits are hidden by fetching ahead: a corner's record (both of its
// cache lines), well ahead, and its table slot, once the record is there to
// hash. The key and its hash are formed from the record rather than kept per
// corner, which would be one more wait per corner. A partition gets a few
// dozen corners of a chunk, so the fetching runs on across the partitions of
// the range: the filed corners of neighbouring partitions follow one another.
void RecordStreamWelder::lookUp(size_t firstPartition, size_t lastPartition) {
    constexpr size_t kRecordAhead = 16;
    constexpr size_t kSlotAhead = 8;
    for (size_t p = firstPartition; p < lastPartition; ++p) {
        partitions[p].newCorners.clear();
        if (partitions[p].slots.empty()) partitions[p].slots.assign(16, Slot{0, kWithoutKey});
    }
    const RecordCorners corners(chunkRecords);
    const uint32_t* filedCorners = filed.data();
    const size_t end = filedStarts[lastPartition];
    Hashed ahead[kSlotAhead];
    Partition* partitionAhead[kSlotAhead];
    auto hashAhead = [&](size_t i) {
        Hashed& hashed = ahead[i % kSlotAhead];
        corners.key(filedCorners[i], hashed.key);
        const uint64_t hash = hashed.key.hash(seed);
        hashed.hashBits = uint32_t(hash);
        Partition& partition = partitions[partitionOfHash(hash)];
        partitionAhead[i % kSlotAhead] = &partition;
        prefetch(&partition.slots[slotOf(partition, hashed.hashBits)]);
    };
    const size_t begin = filedStarts[firstPartition];
    for (size_t i = begin; i < std::min(end, begin + kSlotAhead); ++i) hashAhead(i);
    for (size_t i = begin; i < end; ++i) {
        if (i + kRecordAhead < end) {
            const auto* record =
                static_cast<const unsigned char*>(corners.location(filedCorners[i + kRecordAhead]));
            prefetch(record);
            prefetch(record + kBinaryRecordBytes - 1);
        }
        const Hashed hashed = ahead[i % kSlotAhead];
        Partition& partition = *partitionAhead[i % kSlotAhead];
        if (i + kSlotAhead < end) hashAhead(i + kSlotAhead);
        found[filedCorners[i]] = findOrInsert(partition, filedCorners[i], hashed);
    }
}

uint32_t RecordStreamWelder::findOrInsert(Partition& partition, uint32_t corner,
                                          const Hashed& hashed) {
    const size_t mask = partition.slots.size() - 1;
    for (size_t at = slotOf(partition, hashed.hashBits);; at = (at + 1) & mask) {
        Slot& slot = partition.slots[at];
        if (slot.value == kWithoutKey) {
            slot = Slot{hashed.hashBits, kPending | corner};
            partition.newCorners.push_back(NewCorner{corner, hashed.hashBits});
            if (4 * ++partition.used > 3 * partition.slots.size()) grow(partition);
            return kPending | corner;
        }
        if (slot.hashBits == hashed.hashBits && sameKey(hashed.key, slot.value)) return slot.value;
    }
}

bool RecordStreamWelder::sameKey(const Key& key, uint32_t value) const {
    Key other;
    if (value & kPending) {
        RecordCorners(chunkRecords).key(value & ~kPending, other);
    } else {
        const float* v = interleaved.data() + 6 * size_t(value);
        const float values[6] = {v[0], v[1], v[2], v[3], v[4], v[5]};
        other.set(values);
    }
    return key == other;
}

// Vertices are numbered in corner order: each range counts the corners that
// start a vertex, which fixes its first number, then writes them; then every
// corner takes its vertex.
void RecordStreamWelder::numberNewVertices(uint32_t cornerCount) {
    const size_t ranges = rangeCount(cornerCount);
    std::vector<uint32_t> firstVertex(ranges + 1, 0);
    onAllCores(ranges, [&](size_t range) {
        uint32_t owned = 0;
        const CornerSpan span = spanOfRange(cornerCount, ranges, range);
        for (uint32_t q = span.begin; q < span.end; ++q) {
            owned += found[q] == (kPending | q);
        }
        firstVertex[range + 1] = owned;
    });
    firstVertex[0] = uint32_t(interleaved.size() / 6);
    for (size_t range = 0; range < ranges; ++range) firstVertex[range + 1] += firstVertex[range];
    // Within the capacity reserved, so the array never moves.
    const size_t oldSize = interleaved.size();
    prefaultInParallel(interleaved.data() + oldSize,
                       (6 * size_t(firstVertex[ranges]) - oldSize) * sizeof(float));
    interleaved.resize(6 * size_t(firstVertex[ranges]));
    const size_t cornerBase = indices.size();
    indices.resize(cornerBase + cornerCount);
    const RecordCorners corners(chunkRecords);
    onAllCores(ranges, [&](size_t range) {
        uint32_t vertex = firstVertex[range];
        const CornerSpan span = spanOfRange(cornerCount, ranges, range);
        for (uint32_t q = span.begin; q < span.end; ++q) {
            if (found[q] != (kPending | q)) continue;
            const Float3 position = corners.position(q);
            const Float3 normal = corners.normal(q);
            float* out = interleaved.data() + 6 * size_t(vertex);
            out[0] = position.x, out[1] = position.y, out[2] = position.z;
            out[3] = normal.x, out[4] = normal.y, out[5] = normal.z;
            vertexOf[q] = vertex++;
        }
    });
    onAllCores(ranges, [&](size_t range) {
        const CornerSpan span = spanOfRange(cornerCount, ranges, range);
        for (uint32_t q = span.begin; q < span.end; ++q) {
            const uint32_t value = found[q];
            indices[cornerBase + q] = value & kPending ? vertexOf[value & ~kPending] : value;
        }
    });
}

// The slots of keys first seen in this chunk learn their vertex numbers, for
// the chunks that follow.
void RecordStreamWelder::settleNewSlots(size_t firstPartition, size_t lastPartition) {
    for (size_t p = firstPartition; p < lastPartition; ++p) {
        Partition& partition = partitions[p];
        const size_t mask = partition.slots.size() - 1;
        for (const NewCorner& added : partition.newCorners) {
            size_t at = slotOf(partition, added.hashBits);
            while (partition.slots[at].value != (kPending | added.corner)) at = (at + 1) & mask;
            partition.slots[at].value = vertexOf[added.corner];
        }
        partition.newCorners.clear();
    }
}

// The top bits of the hash, so that the slot's bits, taken from the bottom,
// still spread a partition's keys over its table.
uint32_t RecordStreamWelder::partitionOfHash(uint64_t hash) const {
    return partitionBits == 0 ? 0 : uint32_t(hash >> (64 - partitionBits));
}

size_t RecordStreamWelder::slotOf(const Partition& partition, uint32_t hashBits) {
    return hashBits & (partition.slots.size() - 1);
}

// Kept at most three quarters full; the hash bits in each slot place it
// again without reading any vertex.
void RecordStreamWelder::grow(Partition& partition) {
    std::vector<Slot> old(2 * partition.slots.size(), Slot{0, kWithoutKey});
    old.swap(partition.slots);
    const size_t mask = partition.slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.value == kWithoutKey) continue;
        size_t at = slotOf(partition, slot.hashBits);
        while (partition.slots[at].value != kWithoutKey) at = (at + 1) & mask;
        partition.slots[at] = slot;
    }
}

}  // namespace stlmesh

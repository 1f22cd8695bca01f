#pragma once

#include <cstdint>
#include <vector>

#include "WeldKey.h"

namespace stlmesh {

// Welds binary STL records chunk by chunk as they are read, so that the file
// is never held whole: memory is the final mesh, the chunk being welded and
// a table over the distinct vertices.
//
// The result is the exact weld: every corner is given the vertex of the
// first corner before it (in file order) with an equal position and normal,
// compared as floats (-0 equals +0, a NaN equals nothing), and vertices are
// numbered in order of first use. It is the mesh the weld of the whole soup
// gives, bit for bit, whatever the chunk sizes and the threads.
//
// How: each window of a few thousand corners of a chunk is first welded in a
// table of its own, in cache; only the first corner of each key in a window
// goes on, and the others take its answer. Those corners are filed by the
// top bits of their key's hash
// into partitions, each with a small open-addressing table of its own (so a
// table stays in a core's cache while its corners are looked up). A slot
// holds 32 more bits of the hash and the vertex number; the key itself is
// compared against the vertex as the interleaved array holds it. Keys first
// seen in the chunk get their vertex numbers in corner order once the whole
// chunk is looked up.
class RecordStreamWelder {
public:
    // recordCount bounds the records that will be fed in all; the arrays are
    // reserved for it up front (memory is mapped only as it is written), so
    // that they never move while they grow.
    RecordStreamWelder(uint64_t recordCount, std::vector<float>& interleaved,
                       std::vector<uint32_t>& indices);

    // Welds the next records, given in file order. records holds
    // recordCount records of 50 bytes.
    void weldRecords(const unsigned char* records, uint32_t recordCount);

    // Records above this many would give corner numbers that the tables
    // cannot tell from chunk-local ones.
    static constexpr uint64_t kMostRecords = (uint64_t(1) << 31) / 3 - 1;

private:
    using Key = WeldKey<6>;

    struct Slot {
        uint32_t hashBits;
        uint32_t value;  // a vertex, or kPending | a corner of the chunk
    };

    struct NewCorner {
        uint32_t corner;
        uint32_t hashBits;
    };

    struct Partition {
        std::vector<Slot> slots;
        size_t used = 0;
        std::vector<NewCorner> newCorners;  // of this chunk, in corner order
    };

    static constexpr uint32_t kPending = uint32_t(1) << 31;
    static constexpr uint32_t kWithoutKey = UINT32_MAX;
    // A partition number no partition has: the corner's key was met before
    // in its window.
    static constexpr uint32_t kSeenInWindow = UINT32_MAX - 1;

    void fileByPartition(uint32_t cornerCount);
    struct Hashed {
        Key key;
        uint32_t hashBits;
    };

    void lookUp(size_t firstPartition, size_t lastPartition);
    void takeWindowAnswers(uint32_t cornerCount);
    uint32_t findOrInsert(Partition& partition, uint32_t corner, const Hashed& hashed);
    bool sameKey(const Key& key, uint32_t value) const;
    void numberNewVertices(uint32_t cornerCount);
    void settleNewSlots(size_t firstPartition, size_t lastPartition);
    uint32_t partitionOfHash(uint64_t hash) const;
    static void grow(Partition& partition);
    static size_t slotOf(const Partition& partition, uint32_t hashBits);

    std::vector<float>& interleaved;
    std::vector<uint32_t>& indices;
    uint32_t partitionBits;
    uint64_t seed;
    std::vector<Partition> partitions;

    // Chunk scratch, per corner of the chunk.
    const unsigned char* chunkRecords = nullptr;
    std::vector<uint32_t> partitionOf;
    std::vector<uint32_t> filed;
    std::vector<uint32_t> filedStarts;
    std::vector<uint32_t> found;
    // A corner's vertex once numbered; before the look-up, for a corner met
    // again in its window, the first corner of its key there.
    std::vector<uint32_t> vertexOf;
};

}  // namespace stlmesh

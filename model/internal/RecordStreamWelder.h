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
// table of its own, in cache, and looked up in the window before; only the
// first corner of each key in the two goes on, and the others take its
// answer. Those corners are filed, with their hash bits, by the top bits of
// their key's hash into partitions, each with a small open-addressing table
// of its own (so a table stays in a core's cache while its corners are
// looked up). A slot holds 32 more bits of the hash and the file's first
// corner of its key; the key itself is compared against that corner's
// record while it is in the chunk, and against its vertex as the
// interleaved array holds it after. New vertices are numbered in corner
// order once the whole chunk is looked up.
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

    // Corner numbers then stay below 2^31, clear of the tables' markers.
    static constexpr uint64_t kMostRecords = (uint64_t(1) << 31) / 3 - 1;

private:
    using Key = WeldKey<6>;

    struct Slot {
        uint32_t hashBits;
        // The first corner of its key, numbered from the file's first;
        // kWithoutKey in an empty slot.
        uint32_t firstCorner;
    };

    struct HashedCorner {
        uint32_t corner;
        uint32_t hashBits;
    };

    struct Partition {
        std::vector<Slot> slots;
        size_t used = 0;
    };

    static constexpr uint32_t kWithoutKey = UINT32_MAX;
    // A partition number no partition has: the corner's key was met before
    // in its window.
    static constexpr uint32_t kSeenInWindow = UINT32_MAX - 1;

    void fileByPartition(uint32_t cornerCount);
    void weldWindows(uint32_t begin, uint32_t end, uint32_t* counts);
    void lookUp(size_t firstPartition, size_t lastPartition);
    uint32_t findOrInsert(Partition& partition, const HashedCorner& filedCorner);
    bool sameKey(const Key& key, uint32_t corner) const;
    void numberNewVertices(uint32_t cornerCount);
    uint32_t partitionOfHash(uint64_t hash) const;
    static void grow(Partition& partition);
    static size_t slotOf(const Partition& partition, uint32_t hashBits);

    std::vector<float>& interleaved;
    std::vector<uint32_t>& indices;
    uint32_t partitionBits;
    uint64_t seed;
    std::vector<Partition> partitions;

    // Chunk scratch, per corner of the chunk (numbered from the chunk's
    // first, chunkFirstCorner in the file).
    const unsigned char* chunkRecords = nullptr;
    uint32_t chunkFirstCorner = 0;
    std::vector<uint32_t> partitionOf;
    std::vector<HashedCorner> filed;
    std::vector<uint32_t> filedStarts;
    // The file's first corner of each corner's key.
    std::vector<uint32_t> found;
    // A corner's vertex once numbered; before, for a corner met again in its
    // window or the one before, the filed corner of its key.
    std::vector<uint32_t> vertexOf;
};

}  // namespace stlmesh

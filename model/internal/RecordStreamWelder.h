#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <stlmesh/MappedArray.h>
#include <stlmesh/TaskScratch.h>

#include "WeldKey.h"
#include "WeldTable.h"

namespace stlmesh {

// Welds binary STL records chunk by chunk as they are read, so that the file
// is never held whole: memory is the final mesh, the chunk being welded and
// a table over the distinct vertices.
//
// The result is the exact weld: every corner is given the vertex of the
// first corner before it (in file order) with an equal position and normal
// (or an equal position alone, when asked), compared as floats (-0 equals
// +0, a NaN equals nothing), and vertices are numbered in order of first
// use. It is the mesh the weld of the whole soup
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
//
// The tables, the vertices and the chunk's scratch lie in blocks of the
// welder's own (MappedArray), given back to the system whole, whichever
// thread ran the weld, and helper threads allocate nothing.
class RecordStreamWelder {
public:
    // recordCount is the number of records expected in all, which sizes the
    // partitions (a wrong guess costs speed, never the result). indices gets
    // each record's three indices as it is welded; a caller that knows the
    // count reserves it up front, so that it never moves while it grows.
    // byPositionAlone welds corners at equal positions whatever their
    // normals (a vertex then has the normal of its first corner).
    RecordStreamWelder(uint64_t recordCount, std::vector<uint32_t>& indices,
                       bool byPositionAlone = false);
    RecordStreamWelder(const RecordStreamWelder&) = delete;
    RecordStreamWelder& operator=(const RecordStreamWelder&) = delete;

    // Welds the next records, given in file order. records holds
    // recordCount records of 50 bytes.
    void weldRecords(const unsigned char* records, uint32_t recordCount);

    // Gives back the tables and the scratch once the last records are
    // welded, keeping only the vertices.
    void finish();

    // The vertices so far, six floats each (position, then normal), valid
    // until the next weldRecords.
    const float* interleavedVertices() const { return vertexData.data(); }
    uint32_t vertexCount() const { return vertexTotal; }

    // Corner numbers then stay below 2^31, clear of the tables' markers.
    static constexpr uint64_t kMostRecords = (uint64_t(1) << 31) / 3 - 1;

private:
    using Key = WeldKey<6>;
    using WindowPair = std::array<WeldTable, 2>;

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

    static constexpr uint32_t kWithoutKey = UINT32_MAX;
    // A partition number no partition has: the corner's key was met before
    // in its window.
    static constexpr uint32_t kSeenInWindow = UINT32_MAX - 1;

    void inParallel(size_t taskCount, const std::function<void(size_t task)>& task) const;
    size_t rangeCount(uint32_t cornerCount) const;
    void fileByPartition(uint32_t cornerCount);
    void weldWindows(uint32_t begin, uint32_t end, uint32_t* counts, WindowPair& windows);
    void makeRoomForFiled(uint32_t cornerCount);
    void growTables(size_t slotCount);
    void lookUp(size_t firstPartition, size_t lastPartition);
    uint32_t findOrInsert(uint32_t partition, const HashedCorner& filedCorner);
    bool keyOf(uint32_t chunkCorner, Key& key) const;
    bool sameKey(const Key& key, uint32_t corner) const;
    void numberNewVertices(uint32_t cornerCount);
    uint32_t partitionOfHash(uint64_t hash) const;
    Slot* tableOf(size_t partition) { return slots.data() + partition * slotsPerPartition; }

    std::vector<uint32_t>& indices;
    // A key's last three words: the normal, or zeros when welding by
    // position alone.
    bool keysNormals;
    uint32_t partitionBits;
    size_t partitionCount;
    // The corners of every record to be fed.
    uint64_t cornerTotal;
    size_t threadCount;
    uint64_t seed;
    MappedArray<float> vertexData;
    uint32_t vertexTotal = 0;

    // Every partition's table has the same size, a power of two, partition
    // p's from p * slotsPerPartition: the hash spreads the keys evenly over
    // the partitions, and one block of equal tables grows in place, without
    // a second block beside it (growTables).
    MappedArray<Slot> slots;
    size_t slotsPerPartition = 16;
    std::vector<uint32_t> usedSlots;  // per partition

    // Two window tables for each thread of a pass, made on the calling
    // thread and kept for the next chunk: a table a helper thread made would
    // come from a heap the C library makes for that thread, with address
    // space reserved of its own. A pair lent to each range in turn stays in
    // its thread's cache; a pair for every range was cold at each use, its
    // slots fetched from memory one by one (on one core 60% more of the
    // window pass).
    std::unique_ptr<TaskScratch<WindowPair>> windowTables;

    // Chunk scratch, per corner of the chunk (numbered from the chunk's
    // first, chunkFirstCorner in the file), kept for the next chunk.
    const unsigned char* chunkRecords = nullptr;
    uint32_t chunkFirstCorner = 0;
    MappedArray<uint32_t> partitionOf;
    MappedArray<HashedCorner> filed;
    std::vector<uint32_t> filedStarts;
    // The file's first corner of each corner's key.
    MappedArray<uint32_t> found;
    // A corner's vertex once numbered; before, for a corner met again in its
    // window or the one before, the filed corner of its key.
    MappedArray<uint32_t> vertexOf;
};

}  // namespace stlmesh

#include "FacetStreamWelder.h"

#include <algorithm>
#include <new>

#include <stlmesh/HugePages.h>
#include <stlmesh/ParallelFor.h>

#include "BinaryStlLayout.h"
#include "FacetFan.h"
#include "RecordNormals.h"

namespace stlmesh {

namespace {

// Records welded at once: a thirty-second of the triangles expected, so
// that the records held stay a few percent of the mesh (50 bytes a record
// against about 60 a triangle), and as many as a binary read's chunk at
// most. Every chunk waits at each of the weld's passes for its slowest
// thread, which on a loaded machine is what the read's wall time grows by.
constexpr uint32_t kFewestRecordsPerChunk = 1 << 16;
constexpr uint32_t kMostRecordsPerChunk = 1 << 18;
constexpr uint64_t kChunksExpected = 32;
// Records laid out per task.
constexpr size_t kRecordsPerRange = 1 << 13;

void writeRecord(unsigned char* record, const Float3& normal, const float* c0, const float* c1,
                 const float* c2) {
    writeLittleEndianFloat3(record + kRecordNormalOffset, normal);
    writeLittleEndianFloats(record + kRecordCornersOffset, c0, 3);
    writeLittleEndianFloats(record + kRecordCornersOffset + 12, c1, 3);
    writeLittleEndianFloats(record + kRecordCornersOffset + 24, c2, 3);
    record[kRecordAttributeOffset] = record[kRecordAttributeOffset + 1] = 0;
}

}  // namespace

FacetStreamWelder::FacetStreamWelder(std::vector<Float3>& faceNormalArray,
                                     std::vector<uint32_t>& indexArray)
    : faceNormals(faceNormalArray), indices(indexArray) {}

// A batch of triangles alone, the common case, is laid out on several
// threads; one with other facets is fanned as it is laid out, so that a
// polygon of millions of corners is never held as triangles.
void FacetStreamWelder::weldFacets(const FacetSoup& facets, double shareParsed) {
    if (!welder) startWeld(facets.faceNormals.size(), shareParsed);
    if (allTriangles(facets.cornerFacets, facets.faceNormals.size())) {
        weldTriangles(facets, shareParsed);
    } else {
        weldFans(facets, shareParsed);
    }
}

void FacetStreamWelder::startWeld(size_t facetCount, double shareParsed) {
    const double expected =
        std::min(double(facetCount) / shareParsed, double(RecordStreamWelder::kMostRecords));
    welder = std::make_unique<RecordStreamWelder>(uint64_t(expected), indices);
    recordsPerChunk = uint32_t(std::clamp<uint64_t>(uint64_t(expected) / kChunksExpected,
                                                    kFewestRecordsPerChunk, kMostRecordsPerChunk));
    records.resize(size_t(recordsPerChunk) * kBinaryRecordBytes);
}

void FacetStreamWelder::weldTriangles(const FacetSoup& triangles, double shareParsed) {
    const size_t count = triangles.faceNormals.size();
    if (faceNormals.size() + count > RecordStreamWelder::kMostRecords) throw std::bad_alloc();
    reserveAhead(faceNormals.size() + count, shareParsed);
    for (size_t first = 0; first < count;) {
        const size_t taken = std::min(count - first, size_t(recordsPerChunk - heldRecords));
        layOutRecords(triangles, first, taken);
        first += taken;
        if (heldRecords == recordsPerChunk) weldHeldRecords();
    }
}

void FacetStreamWelder::weldFans(const FacetSoup& facets, double shareParsed) {
    const float* positions = facets.positions.data();
    malformed += forEachFanTriangle(
        facets.cornerFacets, [&](size_t c0, size_t c1, size_t c2, uint32_t facet) {
            if (faceNormals.size() >= RecordStreamWelder::kMostRecords) throw std::bad_alloc();
            reserveAhead(faceNormals.size() + 1, shareParsed);
            unsigned char* record = records.data() + size_t(heldRecords) * kBinaryRecordBytes;
            writeRecord(record, facets.faceNormals[facet], positions + 3 * c0, positions + 3 * c1,
                        positions + 3 * c2);
            faceNormals.push_back(directedRecordNormal(record));
            if (++heldRecords == recordsPerChunk) weldHeldRecords();
        });
}

void FacetStreamWelder::finish() {
    weldHeldRecords();
    records.resize(0);
    welder->finish();
}

// The mesh's arrays grow with the text: where they lack room, they are made
// large enough for the whole file at the rate of triangles to text so far,
// with an eighth to spare, so that a regular file's are laid out once.
// Room reserved is not touched, so an estimate too high costs no memory in
// use.
void FacetStreamWelder::reserveAhead(size_t triangles, double shareParsed) {
    if (triangles <= faceNormals.capacity()) return;
    const size_t expected =
        std::max(size_t(double(triangles) / shareParsed * 1.125), 2 * faceNormals.capacity());
    faceNormals.reserve(expected);
    adviseHugePages(faceNormals.data(), faceNormals.capacity() * sizeof(Float3));
    indices.reserve(3 * expected);
    adviseHugePages(indices.data(), indices.capacity() * sizeof(uint32_t));
}

// The triangles [first, first + count) of a soup of triangles, after the
// records held, with their normals directed and added to the face normals.
void FacetStreamWelder::layOutRecords(const FacetSoup& triangles, size_t first, size_t count) {
    unsigned char* const out = records.data() + size_t(heldRecords) * kBinaryRecordBytes;
    faceNormals.resize(faceNormals.size() + count);
    Float3* const normals = faceNormals.data() + faceNormals.size() - count;
    parallelFor((count + kRecordsPerRange - 1) / kRecordsPerRange, [&](size_t range) {
        const size_t end = std::min(count, (range + 1) * kRecordsPerRange);
        for (size_t k = range * kRecordsPerRange; k < end; ++k) {
            unsigned char* record = out + k * kBinaryRecordBytes;
            const float* corners = triangles.positions.data() + 9 * (first + k);
            writeRecord(record, triangles.faceNormals[first + k], corners, corners + 3,
                        corners + 6);
            normals[k] = directedRecordNormal(record);
        }
    });
    heldRecords += uint32_t(count);
}

void FacetStreamWelder::weldHeldRecords() {
    if (heldRecords == 0) return;
    welder->weldRecords(records.data(), heldRecords);
    heldRecords = 0;
}

}  // namespace stlmesh

#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <stlmesh/Float3.h>
#include <stlmesh/MappedArray.h>

#include "FacetFollower.h"
#include "RecordStreamWelder.h"

namespace stlmesh {

// Welds the facets of an ASCII file as the parser hands them on, so that
// neither the file's soup nor its triangles are ever held whole. Each batch
// of facets is laid out as binary records, a facet of other than three
// corners as the triangles fanOutFacets makes of it; a record whose normal
// has no direction gets its corners' normal; the records are welded by
// RecordStreamWelder a chunk at a time. The mesh, the
// face normals and the count of malformed facets are those that the whole
// soup gives, bit for bit: the fan and the normals look at one facet at a
// time, and the weld's result does not depend on its chunks.
//
// Memory is the mesh's arrays, the weld's table and one chunk of records.
class FacetStreamWelder {
public:
    // faceNormals and indices are the mesh's, filled as the facets are
    // welded.
    FacetStreamWelder(std::vector<Float3>& faceNormals, std::vector<uint32_t>& indices);

    // The next facets, in file order, each numbered in cornerFacets as the
    // parser numbers a soup. shareParsed is the
    // part of the text they and those before came from, which sizes the
    // mesh's arrays and the weld's tables ahead. Throws std::bad_alloc when
    // memory runs out or the triangles outnumber what the weld can index.
    void weldFacets(const FacetSoup& facets, double shareParsed);

    // Welds the records still held and gives back all but the vertices. It
    // and the calls below need facets given once at least: the weld is made
    // with the first.
    void finish();

    // The vertices, six floats each (position, then normal), as
    // RecordStreamWelder gives them.
    const float* interleavedVertices() const { return welder->interleavedVertices(); }
    uint32_t vertexCount() const { return welder->vertexCount(); }
    // Facets of other than three corners among those welded.
    uint64_t malformedFacets() const { return malformed; }

private:
    void startWeld(size_t facetCount, double shareParsed);
    void weldTriangles(const FacetSoup& triangles, double shareParsed);
    void weldFans(const FacetSoup& facets, double shareParsed);
    void reserveAhead(size_t triangles, double shareParsed);
    void layOutRecords(const FacetSoup& triangles, size_t first, size_t count);
    void weldHeldRecords();

    std::vector<Float3>& faceNormals;
    std::vector<uint32_t>& indices;
    // Made with the first facets, which tell how many are to come.
    std::unique_ptr<RecordStreamWelder> welder;
    MappedArray<unsigned char> records;
    uint32_t recordsPerChunk = 0;
    uint32_t heldRecords = 0;
    uint64_t malformed = 0;
};

}  // namespace stlmesh

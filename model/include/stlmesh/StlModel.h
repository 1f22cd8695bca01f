#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <stlmesh/BoundingBox.h>
#include <stlmesh/Float3.h>
#include <stlmesh/Matrix4.h>
#include <stlmesh/StlFileFacts.h>

namespace stlmesh {

// One triangle mesh loaded from an STL file, held in the form the renderer
// draws directly: positions, per-vertex normals, 32-bit triangle indices and
// an interleaved position-plus-normal array.
//
// The model owns all its arrays. Pointers returned by the accessors stay valid
// until the next operation that changes the arrays (read, clear, a build,
// setMesh).
//
// No operation throws. Operations that touch files return false on failure
// and replace the text returned by getErrorMessage(); that text starts as
// "No Error." and is never reset by a later success. Malformed file content
// never fails a read.
//
// Invariants after a read or a build: vertices and normals hold the same
// number of floats; every index names a vertex; vertices are numbered in order
// of first use; a build never changes the length of indices.
//
// Surplus corners: setMesh may be given an index count that is not a
// multiple of three (a read never leaves one). The builds weld whole
// triangles only; the one or two corners after the last whole triangle are
// passed through unmerged, each becoming a vertex of its own with its
// position and normal as they were. So the length of indices never changes
// and nothing is read past an array.
class InputFile;

class StlModel {
public:
    StlModel();

    // Empties the mesh arrays (releasing their storage), zeroes the box and
    // the stride and forgets the file facts. Path parts and the error text
    // stay.
    void clear();

    // --- Reading -------------------------------------------------------------
    // Loads an ASCII or binary STL file, welds it into an indexed mesh and
    // recomputes the box and the interleaved array. Returns true when a
    // reader ran to its end. The path is split first (getFilePath and
    // getFileName name it from then on, also when the read fails).
    //
    // The file is opened once, without waiting (a FIFO never blocks the
    // call), and only a regular file counts as opening: a directory, a pipe
    // or a device fails with "Failed to open a STL file to read: " + path.
    // When memory runs out the read fails with "Ran out of memory reading a
    // STL file: " + path. A failed read leaves the previous mesh intact.
    //
    // Telling the encodings apart: a file of exactly 84 + 50 x count bytes
    // (count from bytes 80-83, above zero) is binary, whatever its header
    // says. Otherwise a file whose first word, after a UTF-8 byte-order mark
    // and white space, is "solid" in any case is ASCII, the rest binary. In
    // an ASCII file that begins with "solid" in lowercase the keywords match
    // in lowercase only; in one whose "solid" is written otherwise, they
    // match in any case and the "solid" line itself is not searched. Lines
    // end at a line feed, a carriage return, or both together; blanks and
    // tabs separate fields.
    //
    // ASCII facets: a facet line without three numbers gives no normal (the
    // zero vector). A facet of one or two corners is dropped, and one of
    // more than three is split into a fan of triangles that share its first
    // corner; fileFacts counts both (malformedFacets). So every triangle is
    // made of its own facet's corners.
    //
    // Facet normals: a facet normal that is the zero vector or not finite is
    // replaced by the right-hand-rule normal of the facet's first three
    // corners (computeFaceNormal), both in faceNormals and for the corners.
    // A facet that produced no corner leaves no faceNormals entry.
    //
    // Binary files are trusted for nothing: a count larger than the records
    // present reads the whole 50-byte records that are there (a partial last
    // record is dropped), nothing is allocated by the count, and the result
    // is true. A file shorter than 84 bytes has no count and reads as an
    // empty model (true).
    //
    // Fast on big files: binary records are read and welded in chunks, ASCII
    // text in large blocks; the weld hashes exact bits (linear time). A read
    // may run a few helper threads, all finished before it returns; the
    // result never depends on them. Memory at the peak, beside the previous
    // mesh: for a binary file the final mesh plus a bounded window (two
    // chunks of records, one welded while the next is read, and the weld's
    // table, a few tens of megabytes); for an
    // ASCII file the final mesh, its soup (48 bytes per triangle) and one
    // block of text. A line longer than a block is scanned for its keywords
    // without being held whole.
    bool read(const char* path);

    // Reads a sample of about maxTriangles (at least one) of an STL file's
    // triangles, for a picture of a file too large to read whole in the time
    // a caller waits: memory and time follow the sample, not the file. The
    // opening, the encoding, the parsing of records and lines, the mends of
    // normals and the weld are read's; so are the results and the messages.
    //
    // A file that holds no more triangles than asked is read whole: a binary
    // file with at most maxTriangles whole records (by its count, as read
    // trusts it), an ASCII file of at most sampleWholeTextBytes(maxTriangles)
    // bytes. The model is then exactly the one read gives. Otherwise a binary
    // file gives the maxTriangles records floor(i * records / maxTriangles);
    // an ASCII file about maxTriangles whole facets, taken in runs from
    // evenly spaced places all over the text, each run starting at a line
    // that opens a facet. Either way the sample is welded as a read welds.
    //
    // `spread` is set to the file's triangles per triangle sampled: 1 for a
    // file read whole, above 1 when the sample has gaps (for ASCII an
    // estimate from the share of the text sampled).
    bool readSample(const char* path, uint32_t maxTriangles, double& spread);
    // The largest ASCII file readSample reads whole for maxTriangles: room for
    // facets written with generous spacing.
    static uint64_t sampleWholeTextBytes(uint32_t maxTriangles);

    // --- Writing -------------------------------------------------------------
    // Writes every whole triangle in index order; the facet normal written is
    // the vertex normal of the triangle's first corner. With a transform,
    // positions go through it and normals through its upper-left 3x3 (not
    // rescaled). The path is used as given; the mesh is not changed.
    // ASCII: "solid stl_model" ... "endsolid", numbers in general notation
    // with 6 significant digits. Binary: an 80-byte header
    // "Generated by StlModel (stlview)" padded with zero bytes, then
    // little-endian fields whatever the host.
    // Returns false when the path is null ("File name is not defined."), the
    // file does not open ("Failed to open a ASCII file to save: " or
    // "Failed to open a binary file to save: " + path), or writing or closing
    // it fails, as on a full disk ("Failed to write a ASCII file to save: " or
    // "Failed to write a binary file to save: " + path), or memory runs out
    // ("Ran out of memory saving a ASCII file: " or "Ran out of memory saving
    // a binary file: " + path). The error text is not touched on success.
    //
    // A failure never destroys the target: a regular file (or a path that
    // names nothing yet) is written to a temporary file in the same folder,
    // which replaces the target only after it was written and closed in full,
    // and is removed on failure. A target that is not a regular file (a pipe,
    // /dev/stdout) is written in place; a FIFO that no process reads from
    // fails to open instead of blocking. The ASCII text is written in bounded
    // pieces, never held whole.
    bool save(const char* path, bool binary, const Matrix4* transform);
    bool saveAscii(const char* path, const Matrix4* transform);
    bool saveBinary(const char* path, const Matrix4* transform);

    // --- Mesh builds -----------------------------------------------------------
    // When memory runs out, a build (and setMesh) returns with the mesh, the
    // interleaved array and the box exactly as they were before the call.
    // Merges corners with equal position and exactly equal normal into the
    // lowest-numbered such corner; normals stay as they were, not rescaled. A
    // position or normal with a NaN component equals nothing, so its corner
    // never merges. Then builds the interleaved array.
    // Precondition: every index names a vertex, and normals are as long as
    // vertices (always so after a read).
    void buildIndexedMesh();
    // Merges corners whose facet normals lie within smoothingAngle degrees of
    // the first corner at the same position (strictly: cosine above the
    // limit, between unit-length copies of the two normals, so their lengths
    // do not count; a normal within 1e-4 of unit length is used as it is);
    // the merged vertex gets the sum of their normals scaled to unit
    // length. A first corner that merged nothing is scaled too; corners that
    // fail the test keep their normal as it is. Starts from the facet normals
    // on every call, never from the vertex normals of an earlier build:
    // triangle t takes faceNormals[t]. A triangle beyond faceNormals (after
    // setMesh with more triangles) takes the geometric normal of its corners
    // (computeFaceNormal); surplus corners keep their current normal. A sum of
    // length zero (as with all-zero facet normals) stays the zero vector.
    // Then builds the interleaved array. Same precondition as above.
    void buildSmoothedMesh(float smoothingAngle);
    // Replaces the mesh with copies of the caller's arrays; counts are in
    // vertices (three floats each), normals and indices. The arrays may be
    // this model's own. Merges nothing, leaves faceNormals alone, then builds
    // the interleaved array and the box. The caller passes as many normals as
    // vertices and only indices below srcVertexCount.
    void setMesh(const float* srcVertices, uint32_t srcVertexCount, const float* srcNormals,
                 uint32_t srcNormalCount, const uint32_t* srcIndices, uint32_t srcIndexCount);
    // Six floats per vertex (position, normal); sets the stride to 24 first.
    void buildInterleavedArray();
    // Starts from +FLT_MAX minima and -FLT_MAX maxima, so a model without
    // vertices keeps those; only finite coordinates enter the box (a NaN or
    // an infinity never does), each axis on its own.
    void computeBoundingBox();

    // Writes the summary block to standard output.
    void printSummary() const;

    // --- Accessors -------------------------------------------------------------
    // Naming: accessors that hand out an array or a derived value are named
    // for what they return (vertexData, triangleCount, bounds); the get
    // prefix is kept only on the older accessors of recorded state below.
    // New accessors follow the first style.
    const float* vertexData() const { return vertices.data(); }
    const float* normalData() const { return normals.data(); }
    const uint32_t* indexData() const { return indices.data(); }
    // Six floats per vertex (position, normal). Every read, build and
    // setMesh makes it, so it is never stale; empty on a new or cleared model.
    const float* interleavedData() const { return interleavedArray.data(); }

    uint32_t vertexCount() const { return uint32_t(vertices.size() / 3); }
    uint32_t normalCount() const { return uint32_t(normals.size() / 3); }
    uint32_t indexCount() const { return uint32_t(indices.size()); }
    uint32_t triangleCount() const { return indexCount() / 3; }
    uint32_t vertexBytes() const { return vertexCount() * 12; }
    uint32_t normalBytes() const { return normalCount() * 12; }
    uint32_t indexBytes() const { return indexCount() * 4; }
    uint32_t interleavedBytes() const { return uint32_t(interleavedArray.size() * 4); }
    int32_t stride() const { return interleavedArrayStride; }
    const BoundingBox& bounds() const { return boundingBox; }

    // One normal per facet of the last read, as the file gave it (directed
    // as read describes).
    const std::vector<Float3>& getFaceNormals() const { return faceNormals; }
    // What the last successful read found in its file (encoding, size); a
    // new or cleared model has the facts of an empty binary file. Builds and
    // setMesh leave them alone.
    const StlFileFacts& fileFacts() const { return facts; }
    // The facets' colours from a binary file's attribute bytes, in
    // getFaceNormals' order: empty when the file gives none (ASCII, or no
    // record marked as coloured; fileFacts().colors says which convention),
    // so a file without colour costs no memory. Builds and setMesh leave them
    // alone; clear empties them. The binary writer writes them back in the
    // same convention.
    const std::vector<FacetColor>& facetColors() const { return facetColorArray; }
    // The path last given to read, split at its last '/' or '\\': the folder
    // part including that separator (empty when there is none), and the rest,
    // which may be empty. Set by every read with a non-null path, also one
    // that fails; the writers leave them alone.
    const std::string& getFilePath() const { return filePath; }
    const std::string& getFileName() const { return fileName; }
    const std::string& getErrorMessage() const { return errorMessage; }

    // One number token as (float)atof(token), except that exactly "0" and
    // "-0" give +0.0.
    static float parseFloat(const std::string& token);

    // Unit normal of the triangle (p, q, r) by the right-hand rule; the zero
    // vector for a degenerate triangle. The same as computeFaceNormal of
    // Float3Math.h, which it calls.
    static Float3 computeFaceNormal(const Float3& p, const Float3& q, const Float3& r);

private:
    // The readers fill a fresh model from the open file and throw
    // std::bad_alloc when memory runs out; read then discards that model.
    // Each reads at most mostTriangles triangles (facets for ASCII), a sample
    // when the file holds more, and returns the spread readSample describes.
    bool readFile(const char* path, uint64_t mostTriangles, double& spread);
    double readAscii(const InputFile& file, bool keywordsInAnyCase, uint64_t mostTriangles);
    double readBinary(const InputFile& file, uint64_t mostTriangles);
    void readBinaryWhole(std::FILE* file, uint64_t recordCount, const StlColorScheme& scheme);
    void readBinaryInChunks(std::FILE* file, uint64_t recordCount, const StlColorScheme& scheme);
    void readBinarySample(const InputFile& file, uint64_t recordCount, uint32_t picked,
                          const StlColorScheme& scheme);
    void weldRecordsInInterleavedArray(uint32_t recordCount, const StlColorScheme& scheme);
    void settleColorConvention(const StlColorScheme& scheme);
    template <class Corners>
    void weldFacetCorners(const Corners& corners, uint32_t cornerCount);
    void takeMeshFrom(StlModel& loaded);
    void adoptArrays(std::vector<float>& newVertices, std::vector<float>& newNormals,
                     std::vector<uint32_t>& newIndices, std::vector<float>& newInterleaved);
    void releaseMeshArrays();
    void rebuildInterleavedArray();
    void splitInterleavedArray();
    static void interleave(const std::vector<float>& vertices, const std::vector<float>& normals,
                           std::vector<float>& interleaved);
    void buildWithoutLoss(const std::function<void()>& weld);
    uint32_t wholeTriangleCornerCount() const;

    void emptyScratch();
    void collectCorners();
    // The first two steps of every weld.
    void listDistinctPositions();
    void mapEveryCornerToItself();
    void weldExactNormals();
    void weldWithinAngle(float smoothingAngle);
    void emitWeldedArrays(std::vector<float>& weldedVertices, std::vector<float>& weldedNormals,
                          std::vector<uint32_t>& weldedIndices) const;

    std::vector<float> vertices;
    std::vector<float> normals;
    std::vector<uint32_t> indices;
    std::vector<Float3> faceNormals;
    std::vector<FacetColor> facetColorArray;
    std::vector<float> interleavedArray;

    // Build scratch, empty outside a build, all flat arrays over the corners
    // (corner q is indices entry q). The soup copies the corners' positions
    // and normals only for the smoothing build, which replaces the normals;
    // the exact weld reads the corners where they are.
    std::vector<Float3> soupVertices;
    std::vector<Float3> soupNormals;
    // For each corner of a whole triangle, the lowest-numbered corner with an
    // equal position (itself when none, or when its position has a NaN).
    std::vector<uint32_t> firstCornerAtPosition;
    // For each corner, its representative: the corner it merges into, always
    // the lowest-numbered corner of its merged set, mapped to itself.
    std::vector<uint32_t> cornerWeldMap;

    BoundingBox boundingBox;
    StlFileFacts facts;
    int32_t interleavedArrayStride = 0;
    std::string filePath;
    std::string fileName;
    std::string errorMessage;
};

}  // namespace stlmesh

#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "BoundingBox.h"
#include "Float3.h"
#include "Matrix4.h"

class TokenScanner;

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
// Surplus corners: an ASCII file may leave an index count that is not a
// multiple of three. The builds weld whole triangles only; the one or two
// corners after the last whole triangle are passed through unmerged, each
// becoming a vertex of its own with its position and normal as they were.
// So the length of indices never changes and nothing is read past an array.
class StlModel {
public:
    StlModel();

    // Empties the mesh arrays (releasing their storage) and zeroes the box and
    // the stride. Path parts and the error text stay.
    void clear();

    // --- Reading -------------------------------------------------------------
    // Loads an ASCII or binary STL file (told apart by a leading "solid"),
    // welds it into an indexed mesh and recomputes the box. Returns true when
    // a reader ran to its end. A failed read leaves the previous mesh intact.
    // A path that names no regular file (a directory, a device) fails like
    // one that does not open.
    //
    // Binary files are trusted for nothing: a count larger than the records
    // present reads the whole 50-byte records that are there (a partial last
    // record is dropped), nothing is allocated by the count, and the result
    // is true. A file shorter than 84 bytes has no count and reads as an
    // empty model (true).
    bool read(const char* path);

    // --- Writing -------------------------------------------------------------
    // Writes every whole triangle; the facet normal written is the vertex
    // normal of the triangle's first corner. With a transform, positions go
    // through it and normals through its upper-left 3x3 (not rescaled).
    // Returns false, with the error text set, when the path is null or the
    // file cannot be opened or written.
    bool save(const char* path, bool binary, const Matrix4* transform);
    bool saveAscii(const char* path, const Matrix4* transform);
    bool saveBinary(const char* path, const Matrix4* transform);

    // --- Mesh builds -----------------------------------------------------------
    // Merges corners with equal position and exactly equal normal into the
    // lowest-numbered such corner; normals stay as they were, not rescaled. A
    // position or normal with a NaN component equals nothing, so its corner
    // never merges. Then builds the interleaved array.
    // Precondition: every index names a vertex, and normals are as long as
    // vertices (always so after a read).
    void buildIndexedMesh();
    // Merges corners whose facet normals lie within smoothingAngle degrees of
    // the first corner at the same position; merged normals are averaged.
    void buildSmoothedMesh(float smoothingAngle);
    // Replaces the mesh with copies of the caller's arrays; counts are in
    // vertices (three floats each), normals and indices. Merges nothing.
    void setMesh(const float* srcVertices, uint32_t srcVertexCount, const float* srcNormals,
                 uint32_t srcNormalCount, const uint32_t* srcIndices, uint32_t srcIndexCount);
    // Six floats per vertex (position, normal); sets the stride to 24 first.
    void buildInterleavedArray();
    // Starts from +FLT_MAX minima and -FLT_MAX maxima, so a model without
    // vertices keeps those; a NaN coordinate never enters the box.
    void computeBoundingBox();

    // Writes the summary block to standard output.
    void printSummary() const;

    // --- Accessors -------------------------------------------------------------
    const float* vertexData() const { return vertices.data(); }
    const float* normalData() const { return normals.data(); }
    const uint32_t* indexData() const { return indices.data(); }
    // Builds the interleaved array first when it is empty.
    const float* interleavedData();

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

    const std::vector<Float3>& getFaceNormals() const { return faceNormals; }
    const std::string& getFilePath() const { return filePath; }
    const std::string& getFileName() const { return fileName; }
    const std::string& getErrorMessage() const { return errorMessage; }

    // One number token as (float)atof(token), except that exactly "0" and
    // "-0" give +0.0.
    static float parseFloat(const std::string& token);

    // m applied to p, each component formed in single precision.
    static Float3 transformPoint(const Matrix4& m, const Float3& p);
    // Unit normal of the triangle (p, q, r) by the right-hand rule.
    static Float3 computeFaceNormal(const Float3& p, const Float3& q, const Float3& r);

private:
    using CornerMultimap = std::multimap<Float3, uint32_t, Float3Less>;

    // The corners of one distinct position: consecutive entries of
    // cornersByPosition, in ascending corner number.
    struct PositionRun {
        CornerMultimap::const_iterator first;
        CornerMultimap::const_iterator last;  // one past the run
    };

    bool readAscii(const char* path);
    bool readBinary(const char* path);
    void readFacetBody(std::istream& file, TokenScanner& scanner, const Float3& facetNormal);
    void appendBinaryRecord(const unsigned char* record);
    void releaseMeshArrays();
    void buildAfterRead();

    Float3 positionOf(uint32_t vertex) const;
    Float3 normalOf(uint32_t vertex) const;

    void emptyScratch();
    void collectCorners();
    // The first two steps of every weld.
    std::vector<PositionRun> listDistinctPositions() const;
    void mapEveryCornerToItself();
    void weldExactNormals();
    void weldEqualNormalsAt(const PositionRun& run);
    void weldWithinAngle(float smoothingAngle);
    void emitWeldedArrays();

    std::vector<float> vertices;
    std::vector<float> normals;
    std::vector<uint32_t> indices;
    std::vector<Float3> faceNormals;
    std::vector<float> interleavedArray;

    // Build scratch, empty outside a build.
    std::vector<Float3> soupVertices;
    std::vector<Float3> soupNormals;
    CornerMultimap cornersByPosition;  // whole-triangle corners only
    std::map<uint32_t, uint32_t> cornerWeldMap;

    BoundingBox boundingBox;
    int32_t interleavedArrayStride = 0;
    std::string filePath;
    std::string fileName;
    std::string errorMessage;
};

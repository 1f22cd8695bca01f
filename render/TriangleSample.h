#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BoundingBox.h"
#include "MeshSource.h"

// Some of an STL file's triangles, read straight from the file, for a
// picture of a file too large to read whole in the time a file manager
// waits. Memory stays within the sample (28 floats' worth per triangle),
// whatever the file's size or the count it claims.
//
// The triangles are kept unwelded, three vertices each with the facet
// normal, interleaved as the model's array is; a weld merges only corners
// with equal normals, so they draw the picture of the welded mesh.
struct TriangleSample {
    std::vector<float> interleaved;  // x, y, z, nx, ny, nz per vertex
    std::vector<uint32_t> indices;   // 0, 1, 2, ...
    BoundingBox box;                 // of the finite coordinates; all zero when empty
    bool complete = true;            // every triangle of the file was read
    // Triangles of the file per triangle read: above 1 the sample has gaps
    // between its triangles; 1 for a whole file or an ASCII prefix.
    double spread = 1.0;

    uint32_t triangleCount() const { return uint32_t(indices.size() / 3); }
    // Valid while the sample is neither changed nor destroyed.
    MeshSource source() const;
};

// Binary files: every record when the file holds at most `maxTriangles`,
// otherwise `maxTriangles` records spread evenly over the file (record
// floor(i * records / maxTriangles) for each i), read at their positions;
// the records are the ones the file holds, never more than its count says.
// ASCII files (those starting with "solid", as the model tells them): the
// first `maxTriangles` facets of the text, and no more than
// asciiPrefixBytes(maxTriangles) bytes of it.
//
// Returns false with a message in `error` when the file cannot be opened or
// read.
bool readTriangleSample(const std::string& path, uint32_t maxTriangles, TriangleSample& sample,
                        std::string& error);

// The most text read from an ASCII file for a sample of `maxTriangles`: room
// for facets written with generous spacing.
uint64_t asciiPrefixBytes(uint32_t maxTriangles);

#pragma once

#include <cstdint>
#include <string>

// What an STL file is, beside the triangles read from it: its size and its
// encoding, told apart as the reader does (detectStlEncoding).
struct StlFileFacts {
    bool ascii = false;
    uint64_t sizeBytes = 0;
    // ASCII: facets with one, two or more than three corners (dropped, or
    // split into a fan of triangles); a facet without any corner leaves
    // nothing and is not counted.
    uint64_t malformedFacets = 0;

    // "ascii" or "binary".
    const char* encodingName() const { return ascii ? "ascii" : "binary"; }
};

// The facts of the file at path (UTF-8) without reading its triangles, for a
// caller that decides how to read by them. A path that does not open as a
// regular file gives a binary file of size 0 (a read then says why it fails).
StlFileFacts probeStlFile(const std::string& path);

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <stlmesh/FacetColor.h>

namespace stlmesh {

// What an STL file is, beside the triangles read from it: its size, its
// encoding (told apart as the reader does, detectStlEncoding), and what the
// read found odd in it.
struct StlFileFacts {
    // The format the file was read as, in lower case ("stl", "obj", "3mf");
    // the STL facts below are left at their defaults for any other format.
    std::string format = "stl";
    // The unit of length a format that declares one named ("millimeter"),
    // else empty.
    std::string unit;
    bool ascii = false;
    uint64_t sizeBytes = 0;
    // Binary: the 80-byte header up to its first zero byte, and for ASCII the
    // name on the "solid" line; printable ASCII only (other bytes become
    // '?'), without the blanks around it.
    std::string headerText;
    // Binary: the count in the header (bytes 80-83, unsigned), the whole
    // 50-byte records after it, and the bytes after the last record the
    // count names (or, when the file holds fewer, after the last one there).
    // All 0 for ASCII and for a file too short to hold a count.
    uint64_t claimedTriangles = 0;
    uint64_t recordsPresent = 0;
    uint64_t trailingBytes = 0;
    // ASCII: facets with one, two or more than three corners (dropped, or
    // split into a fan of triangles); a facet without any corner leaves
    // nothing and is not counted.
    uint64_t malformedFacets = 0;
    // Binary: how the attribute bytes give colour (FacetColor.h); none when
    // no facet has a colour, and for ASCII.
    StlColorScheme colors;

    // "ascii" or "binary".
    const char* encodingName() const { return ascii ? "ascii" : "binary"; }
    bool isStl() const { return format == "stl"; }
};

// The facts of the file at path (UTF-8) without reading its triangles, for a
// caller that decides how to read by them (malformedFacets stays 0). A path
// that does not open as a regular file gives a binary file of size 0 (a read
// then says why it fails).
StlFileFacts probeStlFile(const std::string& path);

// The facts that a file's first bytes (up to kStlHeadBytes of them, fewer in
// a shorter file), its size and its encoding give.
constexpr size_t kStlHeadBytes = 256;
StlFileFacts stlFileFactsOf(const unsigned char* head, size_t headBytes, uint64_t sizeBytes,
                            bool ascii);

// What a user must hear about a file that read: `problem`, when it is not a
// model at all ("not an STL file: no triangles", "not an OBJ file: ...", "the header claims 66
// triangles, the file holds 4"), else empty; and the oddities the read
// mended or passed over (bytes after the records, malformed facets), one
// sentence each.
struct StlFileVerdict {
    std::string problem;
    std::vector<std::string> warnings;
};

StlFileVerdict judgeStlFile(const StlFileFacts& facts, uint64_t triangleCount);

}  // namespace stlmesh

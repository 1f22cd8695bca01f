#pragma once

#include <cstdint>
#include <string>

#include <stlmesh/TriangleSoup.h>

namespace stlmesh {

// Reads OFF text into a soup (a StlModel::SoupReader).
//
// An optional header keyword ("OFF", "COFF", "NOFF", "CNOFF"; other
// prefixes of OFF such as "ST" or "4" are refused), the counts "V F E" (on
// the keyword's line or the next), V point lines "x y z" (with "nx ny nz"
// after them for an N in the keyword; anything further, as colours, is
// ignored), then F face lines "n i1 ... in" with 0-based indices (colours
// after them are ignored). "#" starts a comment; blank lines are skipped.
// With an N the vertex normals are the file's; otherwise every triangle
// takes the normal of its winding. The counts are never allocated by: a
// file that ends early is an error.
//
// Fails, with "Malformed OFF file, line N: ..." in problem, on missing or
// bad counts, numbers or indices, an index that names no point, a face of
// fewer than three corners, or a file that ends before its counts.
bool readOffSoup(const std::string& text, TriangleSoup& soup, std::string& problem);

}  // namespace stlmesh

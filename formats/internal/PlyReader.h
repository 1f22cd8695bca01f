#pragma once

#include <cstdint>
#include <string>

#include <stlmesh/TriangleSoup.h>

namespace stlmesh {

// Reads PLY into a soup (a StlModel::SoupReader): ASCII, binary
// little-endian or binary big-endian, with any scalar types (char ... double,
// also by their sized names int8 ... float64).
//
// The "vertex" element gives the points (x, y, z) and, when it has all of
// nx, ny, nz, the vertex normals; the "face" element's "vertex_indices" (or
// "vertex_index") list gives the polygons, 0-based. Every other element and
// property (colours, texture coordinates, edges, the faces' own extras) is
// read past and ignored. Without vertex normals every triangle takes the
// normal of its winding. Element counts are never allocated by: a file that
// ends inside an element is an error.
//
// Fails, with "Malformed PLY file: ..." in problem (naming the element and
// its number), on a bad header, a vertex element without x, y and z, a
// value that does not parse, an index that names no vertex read before it,
// a face of fewer than three corners, or a file that ends early.
bool readPlySoup(const std::string& bytes, TriangleSoup& soup, std::string& problem);

}  // namespace stlmesh

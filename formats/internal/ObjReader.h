#pragma once

#include <cstdint>
#include <string>

#include <stlmesh/TriangleSoup.h>

namespace stlmesh {

// Reads Wavefront OBJ text into a soup (a StlModel::SoupReader).
//
// "v x y z" adds a point (a fourth number or colours after it are ignored),
// "vn x y z" a normal, "f" a polygon of corners "p", "p/t", "p//n" or
// "p/t/n": 1-based indices, or negative ones counting back from the last
// point or normal given so far. Texture coordinates, groups, objects,
// materials, smoothing groups, lines and points are ignored, and so are
// comments ("#") and blank lines. A polygon whose every corner has a normal
// keeps the file's normals; any other takes normals from its winding.
//
// Fails, with "Malformed OBJ file, line N: ..." in problem, on a number or
// an index that does not parse, an index of 0 or one that names no point
// or normal given before it, and a face of fewer than three corners.
bool readObjSoup(const std::string& text, TriangleSoup& soup, std::string& problem);

}  // namespace stlmesh

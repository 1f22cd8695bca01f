#pragma once

#include <cstdint>
#include <vector>

#include <stlmesh/TriangleSoup.h>

#include "PolygonTriangulator.h"

namespace stlmesh {

// Fills a TriangleSoup polygon by polygon, as the OBJ, PLY and OFF readers
// find them: each polygon is cut into triangles (PolygonTriangulator), and
// a polygon without normals gets, triangle by triangle, the right-hand-rule
// normal of the triangle's corners.
class SoupBuilder {
public:
    explicit SoupBuilder(TriangleSoup& target) : soup(target) {}

    // points and normals index the soup's lists and must be valid; normals
    // is null when the polygon has none, else as long as points.
    void addPolygon(const uint32_t* points, const uint32_t* normals, size_t cornerCount);

private:
    TriangleSoup& soup;
    PolygonTriangulator triangulator;
    std::vector<Float3> corners;
    std::vector<uint32_t> triangles;
};

}  // namespace stlmesh

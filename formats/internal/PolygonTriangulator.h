#pragma once

#include <cstdint>
#include <vector>

#include <stlmesh/Float3.h>

namespace stlmesh {

// Cuts one polygon of a mesh file into triangles that keep its winding.
//
// A triangle is itself. A convex polygon (every turn, seen along its Newell
// normal, to the same side) is cut as a fan from its first corner. Any other
// polygon is cut by ear clipping in the plane across its Newell normal: an
// ear is a convex corner whose triangle holds no other corner; it is cut off
// and the search goes on around the rest. Ear clipping handles every simple
// polygon, concave ones included; where no ear is left (a self-intersecting
// or degenerate rest, or a polygon of more than kMostEarClippedCorners
// corners, where the quadratic search would cost too much) the rest is cut
// as a fan.
//
// corners holds the polygon's points in order. The triangles are appended
// to triangles as positions in corners (0 ... n-1), three per triangle,
// n - 2 triangles for n >= 3 corners, none for fewer.
class PolygonTriangulator {
public:
    static constexpr size_t kMostEarClippedCorners = 256;

    void triangulate(const std::vector<Float3>& corners, std::vector<uint32_t>& triangles);

private:
    void clipEars(std::vector<uint32_t>& triangles);

    // Scratch kept between polygons: the corners projected to the plane and
    // the ring of corners not yet cut off.
    std::vector<double> planeX, planeY;
    std::vector<uint32_t> ring;
};

}  // namespace stlmesh

#pragma once

#include <cstdint>
#include <vector>

// A closed solid of revolution about +Z, built from a profile that runs from
// a point on the axis at the bottom to a point on the axis at the top. Every
// band between two profile points is cut into `segments` flat quads, each
// with its own outward normal on all four corners, so coplanar triangles
// share vertices while every crease between quads stays hard; a band that
// touches the axis gives one triangle per segment instead of a quad.
struct ProfilePoint {
    double radius;
    double height;
};

struct IndexedMesh {
    std::vector<float> vertices;    // x, y, z per vertex
    std::vector<float> normals;     // one unit normal per vertex
    std::vector<uint32_t> indices;  // three per triangle, counter-clockwise seen from outside
};

IndexedMesh buildLatheSolid(const std::vector<ProfilePoint>& profile, int segments);

// The default model's profile: a pawn-like solid with flat discs and ledges
// (base, collar, top) between a cylinder, a torus bulge, a concave neck and a
// spherical head. 101 bands, so 250 segments give 50,000 triangles.
std::vector<ProfilePoint> defaultModelProfile();

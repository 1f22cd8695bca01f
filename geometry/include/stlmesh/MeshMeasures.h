#pragma once

#include <cstdint>

#include <stlmesh/Double3.h>
#include <stlmesh/Float3.h>

namespace stlmesh {

// Measures of an indexed triangle mesh, given as StlModel hands it out:
// `positions` holds three floats x, y, z per vertex (vertex v is floats 3v to
// 3v+2) and triangle k uses indices 3k, 3k+1 and 3k+2.
//
// Exact wherever the mesh lies: every step is in double precision, where the
// difference of two nearby floats is exact and a product of two floats is
// too, so a model far from the origin measures as it does at the origin (the
// volume against a reference point near it), and no finite float input
// overflows. Sums accumulate in double in index order, so results are
// reproducible bit for bit.
//
// Only whole triangles are measured: one or two surplus indices at the end of
// the array are ignored, and nothing beyond indices[indexCount - 1] is read.

// Total area of the triangles; 0 when there is no whole triangle.
double computeSurfaceArea(const float* positions, const uint32_t* indices, uint32_t indexCount);

// Signed enclosed volume: positive for triangles wound counter-clockwise seen
// from outside; 0 when there is no whole triangle. Each triangle's tetrahedron
// is taken against `reference`, which for a closed mesh changes nothing but
// the rounding: a point near the mesh (the box centre) keeps the products
// small. The form without a reference takes the centre of the box of the
// corners' finite coordinates, as measureModel takes the model's box.
double computeVolume(const float* positions, const uint32_t* indices, uint32_t indexCount,
                     const Double3& reference);
double computeVolume(const float* positions, const uint32_t* indices, uint32_t indexCount);

// Length of (q - p) x (r - p).
double parallelogramArea(const Float3& p, const Float3& q, const Float3& r);

// Half of parallelogramArea.
double triangleArea(const Float3& p, const Float3& q, const Float3& r);

// p . (q x r), the determinant of the rows p, q, r.
double tripleProduct(const Float3& p, const Float3& q, const Float3& r);

// Signed volume of the tetrahedron (origin, p, q, r).
double signedTetraVolume(const Float3& p, const Float3& q, const Float3& r);

}  // namespace stlmesh

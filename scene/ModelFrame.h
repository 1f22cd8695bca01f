#pragma once

#include <stlmesh/BoundingBox.h>
#include <stlmesh/Float3.h>

// Where the camera looks and how far it stands, derived from the model's box.
struct ModelFrame {
    stlmesh::Float3 center;
    float radius;        // half the box diagonal
    float viewDistance;  // twice the radius
};

// The box's centre and half diagonal (BoundingBox::center, halfDiagonal),
// taken in double and rounded once to float, so no finite box overflows on
// the way: a box at its empty-read start values (minima FLT_MAX, maxima
// -FLT_MAX) gives centre 0 and a radius beyond the float range, infinite.
ModelFrame computeModelFrame(const stlmesh::BoundingBox& box);

// The camera distance after the model changed from `previousRadius` to
// `radius`: the same multiple of the radius as `distance` was, so a zoom the
// user chose looks the same on the new model (and stays within one to ten
// radii). Unchanged when the radius is; twice the new radius when the
// previous one gives no multiple (zero, as before any model, or not finite).
float keptViewDistance(float distance, float previousRadius, float radius);

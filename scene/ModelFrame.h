#pragma once

#include "BoundingBox.h"
#include "Float3.h"

// Where the camera looks and how far it stands, derived from the model's box.
struct ModelFrame {
    Float3 center;
    float radius;        // half the box diagonal
    float viewDistance;  // twice the radius
};

// All arithmetic in single precision: a box at its empty-read start values
// (minima FLT_MAX, maxima -FLT_MAX) gives centre 0 and an infinite radius.
ModelFrame computeModelFrame(const BoundingBox& box);

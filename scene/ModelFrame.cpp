/*
 * Derives the camera's target and distance from a box, and rescales the distance when the model
 * changes.
 */
#include "ModelFrame.h"

#include <cmath>

#include <stlmesh/Double3.h>

ModelFrame computeModelFrame(const stlmesh::BoundingBox& box) {
    const stlmesh::Double3 center = box.center();
    ModelFrame frame;
    frame.center = {float(center.x), float(center.y), float(center.z)};
    frame.radius = float(box.halfDiagonal());
    frame.viewDistance = 2.0f * frame.radius;
    return frame;
}

float keptViewDistance(float distance, float previousRadius, float radius) {
    if (radius == previousRadius) return distance;
    // The negated test also catches NaN.
    if (!(previousRadius > 0.0f) || !std::isfinite(previousRadius)) return 2.0f * radius;
    // Distance 6 at radius 2 becomes 15 at radius 5.
    return distance / previousRadius * radius;
}

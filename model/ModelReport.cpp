/*
 * Turns a model's bounding box into a view centre, radius and distance. Prints these, and the load
 * time with area and volume, as text. A report given a model measures it first, then goes through
 * the overload that takes finished measures.
 */
#include <cmath>

#include <stlmesh/MeshMeasures.h>
#include <stlmesh/ModelReport.h>

namespace stlmesh {

ModelFrame computeModelFrame(const BoundingBox& box) {
    const Double3 center = box.center();
    ModelFrame frame;
    frame.center = {float(center.x), float(center.y), float(center.z)};
    frame.radius = float(box.halfDiagonal());
    frame.viewDistance = 2.0f * frame.radius;
    return frame;
}

// Scales the distance with the model: distance 6 at radius 3 becomes 6 / 3 * 5 = 10 at radius 5.
// An equal radius returns it unrounded, even at zero.
float keptViewDistance(float distance, float previousRadius, float radius) {
    if (radius == previousRadius) return distance;
    // The negated test also catches NaN; without a usable previous radius the distance falls back
    // to the same two radii computeModelFrame uses.
    if (!(previousRadius > 0.0f) || !std::isfinite(previousRadius)) return 2.0f * radius;
    return distance / previousRadius * radius;
}

ModelMeasures measureModel(const StlModel& model) {
    const double area =
        computeSurfaceArea(model.vertexData(), model.indexData(), model.indexCount());
    const double volume = computeVolume(model.vertexData(), model.indexData(), model.indexCount(),
                                        model.bounds().center());
    return ModelMeasures{area, volume};
}

void printLoadReport(std::ostream& out, double loadSeconds, const StlModel& model) {
    printLoadReport(out, loadSeconds, measureModel(model));
}

void printLoadReport(std::ostream& out, double loadSeconds, const ModelMeasures& measures) {
    out << "\nLoading Elapsed Time: " << loadSeconds << " sec.\n" << std::endl;
    out << "Surface Area: " << measures.surfaceArea << std::endl;
    out << "Volume: " << measures.volume << std::endl;
}

void printModelFrame(std::ostream& out, const ModelFrame& frame) {
    out << "Center: "
        << "(" << frame.center.x << ", " << frame.center.y << ", " << frame.center.z << ")"
        << std::endl;
    out << "Bounding Radius: " << frame.radius << std::endl;
    out << "Camera Dist: " << frame.viewDistance << std::endl;
}

}  // namespace stlmesh

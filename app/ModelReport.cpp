/*
 * Measures a model's surface area and volume from its vertex and index arrays, prints them after
 * the load time, and prints the camera framing separately.
 */
#include "ModelReport.h"

#include "MeshMeasures.h"

void printLoadReport(std::ostream& out, double loadSeconds, const StlModel& model) {
    // The cast copies nothing, so the vertex data must be laid out exactly as consecutive Float3
    // positions.
    const Float3* positions = reinterpret_cast<const Float3*>(model.vertexData());
    // The count must fit in int32_t.
    const int32_t indexCount = int32_t(model.indexCount());
    const double area = computeSurfaceArea(positions, model.indexData(), indexCount);
    const double volume = computeVolume(positions, model.indexData(), indexCount);
    out << "\nLoading Elapsed Time: " << loadSeconds << " sec.\n" << std::endl;
    out << "Surface Area: " << area << std::endl;
    out << "Volume: " << volume << std::endl;
}

void printModelFrame(std::ostream& out, const ModelFrame& frame) {
    out << "Center: "
        << "(" << frame.center.x << ", " << frame.center.y << ", " << frame.center.z << ")"
        << std::endl;
    out << "Bounding Radius: " << frame.radius << std::endl;
    out << "Camera Dist: " << frame.viewDistance << std::endl;
}

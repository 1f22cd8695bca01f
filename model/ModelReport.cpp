#include "ModelReport.h"

#include <cmath>

#include "MeshMeasures.h"

ModelFrame computeModelFrame(const BoundingBox& box) {
    ModelFrame frame;
    frame.center = {(box.minX + box.maxX) * 0.5f, (box.minY + box.maxY) * 0.5f,
                    (box.minZ + box.maxZ) * 0.5f};
    const float hx = (box.maxX - box.minX) * 0.5f;
    const float hy = (box.maxY - box.minY) * 0.5f;
    const float hz = (box.maxZ - box.minZ) * 0.5f;
    frame.radius = std::sqrt(hx * hx + hy * hy + hz * hz);
    frame.viewDistance = 2.0f * frame.radius;
    return frame;
}

ModelMeasures measureModel(const StlModel& model) {
    const Float3* positions = reinterpret_cast<const Float3*>(model.vertexData());
    const int32_t indexCount = int32_t(model.indexCount());
    const double area = computeSurfaceArea(positions, model.indexData(), indexCount);
    const double volume = computeVolume(positions, model.indexData(), indexCount);
    return ModelMeasures{area, volume};
}

void printLoadReport(std::ostream& out, double loadSeconds, const StlModel& model) {
    const ModelMeasures measures = measureModel(model);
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

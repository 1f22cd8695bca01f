/*
 * Writes the viewer's text report to the caller's stream; the overload given a model measures it
 * first and passes the result to the other, so both print the same lines.
 */
#include "LoadReport.h"

void printLoadReport(std::ostream& out, double loadSeconds, const stlmesh::StlModel& model) {
    // The time arrives already taken, so measuring here does not add to it.
    printLoadReport(out, loadSeconds, stlmesh::measureModel(model));
}

void printLoadReport(std::ostream& out, double loadSeconds,
                     const stlmesh::ModelMeasures& measures) {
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

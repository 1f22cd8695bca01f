#include "InfoReport.h"

#include "ModelReport.h"
#include "StlModel.h"

ReportFields infoReport(const StlModel& model, double readSeconds) {
    const StlFileFacts& facts = model.fileFacts();
    const ModelMeasures measures = measureModel(model);
    ReportFields report;
    report.addText("encoding", "encoding", facts.encodingName());
    report.addCount("file size (bytes)", "file_size", facts.sizeBytes);
    report.addDouble("read time (s)", "read_seconds", readSeconds);
    report.addCount("triangles", "triangles", model.triangleCount());
    report.addCount("indices", "indices", model.indexCount());
    report.addCount("vertices", "vertices", model.vertexCount());
    report.addCount("normals", "normals", model.normalCount());
    if (facts.ascii) report.addCount("malformed facets", "malformed_facets", facts.malformedFacets);
    report.addBox("bounding box", "bounding_box", model.bounds());
    report.addDouble("surface area", "surface_area", measures.surfaceArea);
    report.addDouble("volume", "volume", measures.volume);
    report.addPoint("centre", "center", model.bounds().center());
    report.addDouble("bounding radius", "bounding_radius", model.bounds().halfDiagonal());
    return report;
}

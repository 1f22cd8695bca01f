/*
 * Collects a model's facts as labelled fields, in the order they are to appear: the file, the read
 * time, the element counts, then the measured geometry. Which file facts appear depends on the
 * format and encoding, while the geometry fields are present for every model, marked absent where
 * they have no value.
 */
#include <stlmesh/InfoReport.h>
#include <stlmesh/ModelMeasures.h>
#include <stlmesh/StlModel.h>

namespace stlmesh {

namespace {

// There are three cases: a format other than STL gives at most its unit, an ASCII STL its solid
// name, and the remaining STL files the header facts.
void addFileFacts(const StlFileFacts& facts, ReportFields& report) {
    if (!facts.isStl()) {
        if (!facts.unit.empty()) report.addText("unit", "unit", facts.unit);
        return;
    }
    if (facts.ascii) {
        report.addText("solid name", "solid_name", facts.headerText);
        return;
    }
    report.addText("header", "header", facts.headerText);
    // This is the number the file states; infoReport adds the model's own triangle count
    // separately, so the two can be compared.
    report.addCount("claimed triangles", "claimed_triangles", facts.claimedTriangles);
    report.addCount("trailing bytes", "trailing_bytes", facts.trailingBytes);
    report.addText("colour", "color", colorConventionName(facts.colors.convention));
}

void addMeasures(const StlModel& model, ReportFields& report) {
    const BoundingBox& box = model.bounds();
    const ModelMeasures measures = measureModel(model);
    report.addBox("bounding box", "bounding_box", box);
    report.addDouble("surface area", "surface_area", measures.surfaceArea);
    report.addDouble("volume", "volume", measures.volume);
    // An empty box has no centre or radius. The fields are still added under the same keys and
    // with their kind, so a consumer finds the same set for an empty model.
    if (box.isEmpty()) {
        report.addAbsent("centre", "center", ReportField::Kind::point);
        report.addAbsent("bounding radius", "bounding_radius", ReportField::Kind::doubleNumber);
    } else {
        report.addPoint("centre", "center", box.center());
        report.addDouble("bounding radius", "bounding_radius", box.halfDiagonal());
    }
}

}  // namespace

ReportFields infoReport(const StlModel& model, double readSeconds) {
    const StlFileFacts& facts = model.fileFacts();
    ReportFields report;
    report.addText("format", "format", facts.format);
    report.addText("encoding", "encoding", facts.encodingName());
    report.addCount("file size (bytes)", "file_size", facts.sizeBytes);
    report.addDouble("read time (s)", "read_seconds", readSeconds);
    addFileFacts(facts, report);
    report.addCount("triangles", "triangles", model.triangleCount());
    report.addCount("indices", "indices", model.indexCount());
    report.addCount("vertices", "vertices", model.vertexCount());
    report.addCount("normals", "normals", model.normalCount());
    // Added here and not in addFileFacts, so that it follows the counts.
    if (facts.isStl() && facts.ascii)
        report.addCount("malformed facets", "malformed_facets", facts.malformedFacets);
    addMeasures(model, report);
    return report;
}

}  // namespace stlmesh

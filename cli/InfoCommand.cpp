#include <CLI/CLI.hpp>
#include <memory>

#include "MeshFileReports.h"
#include "ModelReport.h"
#include "StlModel.h"
#include "Subcommand.h"

namespace {

// The viewer's report of the model, plus what the viewer does not print.
FileOutcome describeModel(const std::string& path, const StlModel& model, const StlFileFacts& facts,
                          double readSeconds) {
    const ModelFrame frame = computeModelFrame(model.bounds());
    const ModelMeasures measures = measureModel(model);
    FileOutcome outcome{FileReport(path), true, {}};
    FileReport& report = outcome.report;
    report.addText("encoding", "encoding", facts.encodingName());
    report.addCount("file size (bytes)", "file_size", facts.sizeBytes);
    report.addDouble("read time (s)", "read_seconds", readSeconds);
    report.addCount("triangles", "triangles", model.triangleCount());
    report.addCount("indices", "indices", model.indexCount());
    report.addCount("vertices", "vertices", model.vertexCount());
    report.addCount("normals", "normals", model.normalCount());
    report.addBox("bounding box", "bounding_box", model.bounds());
    report.addDouble("surface area", "surface_area", measures.surfaceArea);
    report.addDouble("volume", "volume", measures.volume);
    report.addPoint("centre", "center", frame.center);
    report.addFloat("bounding radius", "bounding_radius", frame.radius);
    return outcome;
}

}  // namespace

SubcommandRun setUpInfo(CLI::App& command) {
    auto options = std::make_shared<FileListOptions>();
    addFileListOptions(command, *options);
    return [options](ToolStreams& streams) {
        return reportEachFile(streams, options->paths, options->json, describeModel);
    };
}

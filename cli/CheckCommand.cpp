#include <CLI/CLI.hpp>
#include <memory>

#include <stlmesh/HealthReport.h>

#include "MeshFileReports.h"
#include "Subcommand.h"

using stlmesh::healthReport;
using stlmesh::ReportFields;
using stlmesh::StlModel;

namespace {

FileOutcome describeHealth(const std::string& path, const StlModel& model, double) {
    ReportFields fields;
    bool sound = false;
    if (!healthReport(model, fields, sound)) {
        return FileOutcome{FileReport(path), true, "cannot check: out of memory", {}};
    }
    return FileOutcome{FileReport(path, std::move(fields)), sound, {}, {}};
}

}  // namespace

SubcommandRun setUpCheck(CLI::App& command) {
    auto options = std::make_shared<FileListOptions>();
    addFileListOptions(command, *options);
    command.footer(
        "A mesh is sound when it is closed (every edge shared), manifold (no edge of more than\n"
        "two triangles) and consistently wound; exit status 3 when one is not. Edges join\n"
        "corners at exactly equal positions.");
    return [options](ToolStreams& streams) {
        return reportEachFile(streams, options->paths, options->json, describeHealth);
    };
}

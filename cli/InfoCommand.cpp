/*
 * Sets up a subcommand that prints infoReport's fields for each file; a described file always
 * counts as passed, so kExitProblemFound is never returned here.
 */
#include <CLI/CLI.hpp>
#include <memory>

#include <stlmesh/InfoReport.h>

#include "MeshFileReports.h"
#include "Subcommand.h"

using stlmesh::infoReport;
using stlmesh::StlModel;

namespace {

FileOutcome describeModel(const std::string& path, const StlModel& model, double readSeconds) {
    return FileOutcome{FileReport(path, infoReport(model, readSeconds)), true, {}, {}};
}

}  // namespace

SubcommandRun setUpInfo(CLI::App& command) {
    // Shared with the returned callback, which reads the options after this function has returned.
    auto options = std::make_shared<FileListOptions>();
    addFileListOptions(command, *options);
    return [options](ToolStreams& streams) {
        return reportEachFile(streams, options->paths, options->json, describeModel);
    };
}

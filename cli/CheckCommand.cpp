#include <CLI/CLI.hpp>
#include <memory>
#include <utility>

#include <stlmesh/HealthReport.h>
#include <stlmesh/HugePages.h>
#include <stlmesh/MeshFileReader.h>
#include <stlmesh/ParallelFor.h>
#include <stlmesh/PositionMesh.h>

#include "MeshFileReports.h"
#include "Subcommand.h"

using stlmesh::CoreCap;
using stlmesh::healthReport;
using stlmesh::PositionMesh;
using stlmesh::readMeshFileByPosition;
using stlmesh::ReportFields;
using stlmesh::SmallPagesOnly;

namespace {

// On more than eight threads the check's passes (the chunked weld's above
// all) gained little wall time and cost CPU time: a check at 5M triangles on
// 15 cores took 0.92 of the CPU time and 0.93 of the wall time capped at
// eight (medians of 11 paired runs), 0.97 and 1.05 at 1M.
constexpr size_t kCheckCores = 8;

// Read by position, without the arrays a drawing needs: at 5M triangles a
// third less memory at the check's peak (PositionMesh.h).
FileOutcome checkFile(const std::string& path) {
    PositionMesh mesh;
    std::string error;
    if (!readMeshFileByPosition(path.c_str(), mesh, error)) {
        return FileOutcome{FileReport(path), false, error, {}};
    }
    return outcomeOfModel(path, mesh.facts, mesh.triangleCount(), [&] {
        ReportFields fields;
        bool sound = false;
        if (!healthReport(std::move(mesh), fields, sound)) {
            return FileOutcome{FileReport(path), true, "cannot check: out of memory", {}};
        }
        return FileOutcome{FileReport(path, std::move(fields)), sound, {}, {}};
    });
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
        const CoreCap cap(kCheckCores);
        // A check touches each of its arrays a few times; where free memory
        // is taken back from the machine (a virtual one), a huge page then
        // costs 2.7-3.6 ms a MB to touch first against 0.5-0.7 ms in small
        // pages. Paired with admesh at 5M triangles, so that its pages come
        // back cold, the check took 0.79 of admesh's CPU time on small pages
        // and 0.93 on huge ones (medians of 9 pairs); run back to back, with
        // warm huge pages, 1.04 of the CPU time on small pages and 0.95 of the
        // wall time at 5M, 1.20 and 1.07 at 1M.
        const SmallPagesOnly smallPages;
        return reportEachOutcome(streams, options->paths, options->json, checkFile);
    };
}

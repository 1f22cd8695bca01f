#include <CLI/CLI.hpp>
#include <memory>

#include "MeshFileReports.h"
#include "MeshHealth.h"
#include "StlModel.h"
#include "Subcommand.h"

namespace {

struct HealthCount {
    const char* label;
    const char* key;
    uint32_t MeshHealth::*count;
};

const HealthCount kHealthCounts[] = {
    {"triangles", "triangles", &MeshHealth::triangleCount},
    {"edges", "edges", &MeshHealth::edgeCount},
    {"boundary edges", "boundary_edges", &MeshHealth::boundaryEdges},
    {"non-manifold edges", "non_manifold_edges", &MeshHealth::nonManifoldEdges},
    {"inconsistent edges", "inconsistent_edges", &MeshHealth::inconsistentEdges},
    {"degenerate triangles", "degenerate_triangles", &MeshHealth::degenerateTriangles},
    {"duplicate triangles", "duplicate_triangles", &MeshHealth::duplicateTriangles},
    {"disagreeing normals", "disagreeing_normals", &MeshHealth::disagreeingNormals},
};

struct HealthVerdict {
    const char* label;
    const char* key;
    bool (MeshHealth::*holds)() const;
};

const HealthVerdict kHealthVerdicts[] = {
    {"closed", "closed", &MeshHealth::isClosed},
    {"manifold", "manifold", &MeshHealth::isManifold},
    {"consistently wound", "consistently_wound", &MeshHealth::isConsistentlyWound},
    {"sound", "sound", &MeshHealth::isSound},
};

FileOutcome describeHealth(const std::string& path, const StlModel& model, const StlFileFacts&,
                           double) {
    FileOutcome outcome{FileReport(path), true, {}};
    MeshHealth health;
    if (!checkMeshHealth(model, health)) {
        outcome.error = "Not enough memory to check the mesh.";
        return outcome;
    }
    for (const HealthCount& count : kHealthCounts) {
        outcome.report.addCount(count.label, count.key, health.*count.count);
    }
    for (const HealthVerdict& verdict : kHealthVerdicts) {
        outcome.report.addFlag(verdict.label, verdict.key, (health.*verdict.holds)());
    }
    outcome.passed = health.isSound();
    return outcome;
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

#include <CLI/CLI.hpp>
#include <cfloat>
#include <cstdint>
#include <memory>

#include <stlmesh/HugePages.h>
#include <stlmesh/MemoryReuse.h>
#include <stlmesh/MeshRepair.h>
#include <stlmesh/PositionMesh.h>
#include <stlmesh/RepairReport.h>
#include <stlmesh/StlFacetWriting.h>
#include <stlmesh/StlFileFacts.h>

#include "CheckedOptions.h"
#include "ExitCode.h"
#include "FileReport.h"
#include "ModelRead.h"
#include "Subcommand.h"

using stlmesh::keepFreedMemoryForReuse;
using stlmesh::MeshRepairOptions;
using stlmesh::MeshRepairReport;
using stlmesh::PositionMesh;
using stlmesh::probeStlFile;
using stlmesh::RepairedMesh;
using stlmesh::repairMesh;
using stlmesh::repairReport;
using stlmesh::ReportFields;
using stlmesh::saveStlFacets;
using stlmesh::SmallPagesOnly;
using stlmesh::StlFileFacts;
using stlmesh::StlWriteOptions;

namespace {

// The largest hole --max-hole-edges accepts, in edges.
constexpr uint32_t kMostHoleEdges = 1000;

struct RepairCommandOptions {
    std::string inPath;
    std::string outPath;
    bool ascii = false;
    bool binary = false;
    bool json = false;
    bool dryRun = false;
    MeshRepairOptions repair;
};

FileReport describeRepair(const RepairCommandOptions& options, const MeshRepairReport& repair) {
    ReportFields fields;
    repairReport(repair, fields);
    fields.addText("written to", "written_to", options.dryRun ? "" : options.outPath);
    return FileReport(options.inPath, std::move(fields));
}

// Lossless, as convert writes: every float's digits and the input's own
// solid name or header text.
bool writeRepaired(ToolStreams& streams, const RepairCommandOptions& options,
                   const RepairedMesh& repaired, const StlFileFacts& input) {
    StlWriteOptions writing;
    writing.binary = options.binary || (!options.ascii && !input.ascii);
    writing.exactDigits = true;
    writing.name = input.headerText.c_str();
    std::string errorText;
    if (!saveStlFacets(options.outPath.c_str(), repaired.facetArrays(), writing, errorText)) {
        reportFileError(streams.err, options.outPath, errorText);
        return false;
    }
    return true;
}

int repair(ToolStreams& streams, const RepairCommandOptions& options) {
    // Where free memory is taken back from the machine (a virtual one), a
    // huge page touched first costs several times its small pages. Paired
    // with admesh at 5M triangles, so that its pages come back cold, the
    // repair took 1.29 s (3.4 s CPU) on small pages where it took 2.17 s
    // (4.0 s) on huge ones (medians of 6 pairs); run back to back, with warm
    // pages, 1.02 times the wall and CPU time (11 pairs).
    const SmallPagesOnly smallPages;
    // The repair's passes each take arrays of the mesh's size and free them:
    // at 1M triangles a third of its time went to the kernel zeroing fresh
    // pages for them.
    keepFreedMemoryForReuse(8 * probeStlFile(options.inPath).sizeBytes);
    RepairedMesh repaired;
    MeshRepairReport report;
    StlFileFacts input;
    {
        // By position, without the arrays a drawing needs: the read's indices
        // and face normals become the repair's as they are (at 1M triangles
        // 126 MiB at the peak against the read's 117, where the read of the
        // whole model took it to 155).
        PositionMesh mesh;
        std::string errorText;
        if (!readPositionMeshShowingProgress(streams, options.inPath, mesh, errorText)) {
            reportFileError(streams.err, options.inPath, errorText);
            return kExitFileError;
        }
        input = mesh.facts;
        if (!repairMesh(std::move(mesh), options.repair, repaired, report)) {
            reportFileError(streams.err, options.inPath, "cannot repair: out of memory");
            return kExitFileError;
        }
    }
    if (!options.dryRun && !writeRepaired(streams, options, repaired, input)) return kExitFileError;
    const FileReport fileReport = describeRepair(options, report);
    if (options.json) {
        fileReport.printJson(streams.out);
    } else {
        fileReport.printText(streams.out);
    }
    return report.after.isSound() ? kExitSuccess : kExitProblemFound;
}

}  // namespace

SubcommandRun setUpRepair(CLI::App& command) {
    auto options = std::make_shared<RepairCommandOptions>();
    command.add_option("IN", options->inPath, "STL file to repair")->required();
    CLI::Option* dryRun = command.add_flag("--dry-run", options->dryRun,
                                           "Report what the repair does; write nothing");
    command.add_option("-o,--output", options->outPath, "STL file to write (replaced as a whole)")
        ->type_name("OUT")
        ->excludes(dryRun);
    CLI::Option* ascii = command.add_flag("--ascii", options->ascii, "Write ASCII STL");
    command.add_flag("--binary", options->binary, "Write binary STL")->excludes(ascii);
    command.add_flag("--json", options->json, "The report as one JSON object (JSON Lines)");
    addFloatOption(command, "--tolerance", options->repair.tolerance,
                   "Merge vertices closer than D first (default 0: exactly equal only)",
                   {0.0f, FLT_MAX, false, "a finite number >= 0"})
        ->type_name("D");
    addWholeNumberOption(command, "--max-hole-edges", options->repair.maxHoleEdges,
                         "Fill holes of up to N edges (0: none; default " +
                             std::to_string(options->repair.maxHoleEdges) + ", at most " +
                             std::to_string(kMostHoleEdges) + ")",
                         0, kMostHoleEdges)
        ->type_name("N");
    addWholeNumberOption(command, "--remove-small", options->repair.smallComponentFacets,
                         "Remove parts of fewer than K facets (default 0: none)", 0, UINT32_MAX)
        ->type_name("K");
    command.footer(
        "Steps, in order: merge vertices within --tolerance; remove degenerate facets (zero\n"
        "area, or a corner not finite) and exact duplicates, where that opens no edge; remove\n"
        "parts smaller than --remove-small; orient every part's facets alike; fill holes of up\n"
        "to --max-hole-edges edges along the surface around them; turn closed parts that are\n"
        "inside out (and lie in no other closed part) outward; give new normals to facets whose\n"
        "normal disagrees with their winding. Edges of three or more facets are reported, never\n"
        "guessed at. A sound mesh is written unchanged. Without --ascii or --binary, OUT gets\n"
        "the encoding of IN; it is written to a temporary file beside it and renamed over it\n"
        "once complete, so IN may be OUT. Exit status 0 when the result is sound, 3 when not.");
    return [options](ToolStreams& streams) {
        if (options->outPath.empty() && !options->dryRun) {
            streams.err << "stltool: repair: -o OUT or --dry-run is required\n"
                           "Run with --help for more information.\n";
            return int(kExitUsageError);
        }
        return repair(streams, *options);
    };
}

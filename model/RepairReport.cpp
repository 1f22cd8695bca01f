/*
 * Copies the counts of a mesh repair into report fields by walking two tables. The first table
 * names counters of the repair itself, the second counters of the mesh health held in its after
 * member. A flag telling whether that resulting mesh is sound closes the list.
 */
#include <stlmesh/RepairReport.h>

namespace stlmesh {

namespace {

struct RepairCount {
    const char* label;
    const char* key;
    // A pointer to member picks the counter, so one loop can read every row from the report it is
    // given.
    uint32_t MeshRepairReport::*count;
};

// Row order is the order in which the fields are added; a further uint32_t counter needs only a
// row here.
const RepairCount kRepairCounts[] = {
    {"vertices merged", "vertices_merged", &MeshRepairReport::verticesMerged},
    {"degenerate facets removed", "degenerate_facets_removed",
     &MeshRepairReport::degenerateFacetsRemoved},
    {"duplicate facets removed", "duplicate_facets_removed",
     &MeshRepairReport::duplicateFacetsRemoved},
    {"small parts removed", "small_parts_removed", &MeshRepairReport::smallComponentsRemoved},
    {"facets in them", "small_part_facets_removed", &MeshRepairReport::smallComponentFacetsRemoved},
    {"facets flipped", "facets_flipped", &MeshRepairReport::facetsFlipped},
    {"parts turned outward", "parts_turned_outward", &MeshRepairReport::componentsTurnedOutward},
    {"holes filled", "holes_filled", &MeshRepairReport::holesFilled},
    {"facets added", "facets_added", &MeshRepairReport::facetsAdded},
    {"holes left open, too large", "holes_too_large", &MeshRepairReport::holesTooLarge},
    {"holes left open, not a loop", "holes_not_loops", &MeshRepairReport::holesNotLoops},
    {"holes left open, no fill", "holes_unfillable", &MeshRepairReport::holesUnfillable},
    {"normals recomputed", "normals_recomputed", &MeshRepairReport::normalsRecomputed},
    {"unorientable edges", "unorientable_edges", &MeshRepairReport::unorientableEdges},
};

// Separate from RepairCount because a pointer to a MeshHealth member cannot be applied to a
// MeshRepairReport.
struct ResultCount {
    const char* label;
    const char* key;
    uint32_t MeshHealth::*count;
};

const ResultCount kResultCounts[] = {
    {"triangles", "triangles", &MeshHealth::triangleCount},
    {"boundary edges", "boundary_edges", &MeshHealth::boundaryEdges},
    {"non-manifold edges", "non_manifold_edges", &MeshHealth::nonManifoldEdges},
    {"inconsistent edges", "inconsistent_edges", &MeshHealth::inconsistentEdges},
};

}  // namespace

void repairReport(const MeshRepairReport& repair, ReportFields& report) {
    for (const RepairCount& count : kRepairCounts)
        report.addCount(count.label, count.key, repair.*count.count);
    for (const ResultCount& count : kResultCounts)
        report.addCount(count.label, count.key, repair.after.*count.count);
    report.addFlag("sound", "sound", repair.after.isSound());
}

}  // namespace stlmesh

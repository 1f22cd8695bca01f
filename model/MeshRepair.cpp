#include <algorithm>
#include <functional>
#include <new>

#include <stlmesh/Float3Math.h>
#include <stlmesh/MeshEdgeMap.h>
#include <stlmesh/MeshMeasures.h>
#include <stlmesh/MeshRepair.h>
#include <stlmesh/ParallelFor.h>
#include <stlmesh/PositionMesh.h>
#include <stlmesh/StlModel.h>

#include "ChunkedPasses.h"
#include "EdgeMapUpdate.h"
#include "FacetCleanup.h"
#include "FacetOrientation.h"
#include "FirstUseNumbering.h"
#include "HoleFilling.h"
#include "RepairMesh.h"
#include "VertexMerge.h"

namespace stlmesh {

namespace {

// The normals the input's facets came with.
struct GivenNormals {
    const Float3* normals;
    uint32_t count;
};

// Steps 1 to 4: what leaves the mesh. Returns the map of what is left.
MeshEdgeMap removeFacets(RepairMesh& mesh, const MeshRepairOptions& options,
                         MeshRepairReport& report) {
    if (options.tolerance > 0.0f)
        report.verticesMerged = mergeCloseVertices(mesh, options.tolerance);
    MeshEdgeMap map = mapEdges(mesh);
    removeDegenerateAndDuplicateFacets(mesh, map, report.degenerateFacetsRemoved,
                                       report.duplicateFacetsRemoved);
    if (options.smallComponentFacets > 0) {
        report.smallComponentFacetsRemoved = removeSmallComponents(
            mesh, map, options.smallComponentFacets, report.smallComponentsRemoved);
    }
    return map;
}

// Fills the holes of the mesh, oriented as the flips say and the map not
// yet; returns how many facets it added.
uint32_t fillHolesOf(RepairMesh& mesh, const MeshEdgeMap& map, const std::vector<uint8_t>& flip,
                     const MeshRepairOptions& options, MeshRepairReport& report) {
    if (options.maxHoleEdges == 0) return 0;
    const HoleFillCounts holes = fillHoles(mesh, map, flip, options.maxHoleEdges);
    report.holesFilled = holes.filled;
    report.facetsAdded = holes.facetsAdded;
    report.holesTooLarge = holes.tooLarge;
    report.holesNotLoops = holes.notLoops;
    report.holesUnfillable = holes.unfillable;
    return holes.facetsAdded;
}

// Steps 5 to 7: orient, fill, orient what the fills joined, face outward.
// Returns the map of the result as checkMeshHealth can take it: up to date
// with every flip but those of whole parts outward.
MeshEdgeMap orientAndFill(RepairMesh& mesh, MeshEdgeMap map, const MeshRepairOptions& options,
                          MeshRepairReport& report) {
    Orientation orientation;
    orientConsistently(map, orientation);
    applyFlips(mesh, orientation.flip);
    const bool filled = fillHolesOf(mesh, map, orientation.flip, options, report) > 0;
    flipMappedTriangles(map, orientation.flip);
    if (filled) {
        mapAddedTriangles(map, mesh.corners);
        orientConsistently(map, orientation);
        applyFlips(mesh, orientation.flip);
        flipMappedTriangles(map, orientation.flip);
    }
    // The components stay those of the map: flips change no edge's uses.
    report.unorientableEdges = orientation.unorientableEdges;
    report.componentsTurnedOutward = turnClosedComponentsOutward(mesh, orientation.components);
    return map;
}

constexpr uint32_t kTrianglesPerChunk = 1 << 15;

// Step 8 for triangles [first, last): the facet normals, and what they
// changed.
void giveNormals(const RepairMesh& mesh, const GivenNormals& given, uint32_t first, uint32_t last,
                 std::vector<Float3>& normals, MeshRepairReport& report) {
    for (uint32_t t = first; t < last; ++t) {
        const Float3 p = mesh.corner(t, 0), q = mesh.corner(t, 1), r = mesh.corner(t, 2);
        const uint32_t source = mesh.source[t];
        report.facetsFlipped += mesh.flipped[t] && source != RepairMesh::kAddedFacet;
        if (source != RepairMesh::kAddedFacet && !mesh.flipped[t] && source < given.count) {
            const Float3 normal = given.normals[source];
            const bool isZero = normal.x == 0.0f && normal.y == 0.0f && normal.z == 0.0f;
            if (!isZero && (parallelogramArea(p, q, r) == 0.0 ||
                            facetNormalAgreesWithWinding(normal, p, q, r))) {
                normals[t] = normal;
                continue;
            }
        }
        normals[t] = computeFaceNormal(p, q, r);
        report.normalsRecomputed += source != RepairMesh::kAddedFacet;
    }
}

// Step 8, and the mesh's corners become the result's, with the positions
// renumbered in order of first use.
void emitResult(RepairMesh& mesh, const GivenNormals& given, RepairedMesh& result,
                MeshRepairReport& report) {
    const uint32_t triangleCount = mesh.triangleCount();
    const uint32_t chunks = (triangleCount + kTrianglesPerChunk - 1) / kTrianglesPerChunk;
    std::vector<MeshRepairReport> perChunk(chunks);
    result.facetNormals.resize(triangleCount);
    parallelFor(chunks, [&](size_t chunk) {
        const uint32_t first = uint32_t(chunk) * kTrianglesPerChunk;
        giveNormals(mesh, given, first, std::min(triangleCount, first + kTrianglesPerChunk),
                    result.facetNormals, perChunk[chunk]);
    });
    for (const MeshRepairReport& counts : perChunk) {
        report.facetsFlipped += counts.facetsFlipped;
        report.normalsRecomputed += counts.normalsRecomputed;
    }
    result.indices = std::move(mesh.corners);
    const std::vector<uint32_t> positionOfNumber = numberInOrderOfFirstUse(result.indices);
    result.positions.resize(positionOfNumber.size());
    visitInChunks(uint32_t(positionOfNumber.size()), kTrianglesPerChunk,
                  [&](uint32_t first, uint32_t last) {
                      for (uint32_t number = first; number < last; ++number)
                          result.positions[number] = mesh.positions[positionOfNumber[number]];
                  });
}

}  // namespace

bool MeshRepairReport::changedAnything() const {
    return verticesMerged + degenerateFacetsRemoved + duplicateFacetsRemoved +
               smallComponentFacetsRemoved + facetsFlipped + facetsAdded + normalsRecomputed >
           0;
}

namespace {

// The repair of the triangles whose corners' position ids are given (as
// findCornerPositions finds them), at the positions of vertices, calling
// inputTaken once the input's vertices are no longer read: it returns where
// the facet normals are from then on (they are read to the end).
bool repairFromPositionIds(const float* vertices, std::vector<uint32_t>&& cornerPositions,
                           uint32_t facetNormalCount, const MeshRepairOptions& options,
                           RepairedMesh& result, MeshRepairReport& report,
                           const std::function<const Float3*()>& inputTaken) {
    try {
        MeshRepairReport steps;
        RepairedMesh repaired;
        MeshEdgeMap map;
        {
            RepairMesh mesh = makeRepairMesh(vertices, std::move(cornerPositions));
            const Float3* facetNormals = inputTaken();
            map = orientAndFill(mesh, removeFacets(mesh, options, steps), options, steps);
            emitResult(mesh, {facetNormals, facetNormalCount}, repaired, steps);
        }
        if (!checkMeshHealth(reinterpret_cast<const float*>(repaired.positions.data()),
                             uint32_t(repaired.positions.size()), repaired.indices.data(),
                             uint32_t(repaired.indices.size()), repaired.facetNormals.data(),
                             repaired.triangleCount(), map, steps.after))
            return false;
        result = std::move(repaired);
        report = steps;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The same for vertices and indices as checkMeshHealth takes them.
bool repairAndRelease(const float* vertices, uint32_t vertexCount, const uint32_t* indices,
                      uint32_t indexCount, uint32_t facetNormalCount,
                      const MeshRepairOptions& options, RepairedMesh& result,
                      MeshRepairReport& report, const std::function<const Float3*()>& inputTaken) {
    std::vector<uint32_t> cornerPositions;
    return findCornerPositions(vertices, vertexCount, indices, indexCount / 3, cornerPositions) &&
           repairFromPositionIds(vertices, std::move(cornerPositions), facetNormalCount, options,
                                 result, report, inputTaken);
}

}  // namespace

bool repairMesh(const float* vertices, uint32_t vertexCount, const uint32_t* indices,
                uint32_t indexCount, const Float3* facetNormals, uint32_t facetNormalCount,
                const MeshRepairOptions& options, RepairedMesh& result, MeshRepairReport& report) {
    return repairAndRelease(vertices, vertexCount, indices, indexCount, facetNormalCount, options,
                            result, report, [facetNormals] { return facetNormals; });
}

bool repairMesh(const StlModel& model, const MeshRepairOptions& options, RepairedMesh& result,
                MeshRepairReport& report) {
    const std::vector<Float3>& facetNormals = model.getFaceNormals();
    return repairMesh(model.vertexData(), model.vertexCount(), model.indexData(),
                      model.indexCount(), facetNormals.data(), uint32_t(facetNormals.size()),
                      options, result, report);
}

bool repairMesh(StlModel&& model, const MeshRepairOptions& options, RepairedMesh& result,
                MeshRepairReport& report) {
    bool repaired = false;
    try {
        // Copied once the repair's own mesh has taken the place of the
        // arrays it was made from.
        std::vector<Float3> facetNormals;
        repaired = repairAndRelease(model.vertexData(), model.vertexCount(), model.indexData(),
                                    model.indexCount(), uint32_t(model.getFaceNormals().size()),
                                    options, result, report, [&] {
                                        facetNormals = model.getFaceNormals();
                                        model.clear();
                                        return facetNormals.data();
                                    });
    } catch (const std::bad_alloc&) {
    }
    model.clear();
    return repaired;
}

bool repairMesh(PositionMesh&& mesh, const MeshRepairOptions& options, RepairedMesh& result,
                MeshRepairReport& report) {
    PositionMesh held = std::move(mesh);
    // Whole triangles only; the indices are position ids already.
    held.indices.resize(held.indices.size() - held.indices.size() % 3);
    std::vector<Float3> facetNormals = std::move(held.faceNormals);
    return repairFromPositionIds(held.vertices.data(), std::move(held.indices),
                                 uint32_t(facetNormals.size()), options, result, report, [&] {
                                     std::vector<float>().swap(held.vertices);
                                     return facetNormals.data();
                                 });
}

}  // namespace stlmesh

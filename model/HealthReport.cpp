/*
 * Turns the result of a mesh check into report fields, driven by two tables that pair a label and
 * a key with a member of MeshHealth. Both overloads run the check first and share reportHealth for
 * the output, so a model and a bare position mesh give the same fields in the same order.
 */
#include <utility>

#include <stlmesh/HealthReport.h>
#include <stlmesh/MeshHealth.h>
#include <stlmesh/PositionMesh.h>

namespace stlmesh {

namespace {

struct HealthCount {
    const char* label;
    const char* key;
    uint32_t MeshHealth::*count;
};

// The report lists the counts in this order. A new uint32_t count needs only a row here.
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
    // A pointer to a member function, since the verdicts are computed by MeshHealth and not stored
    // as fields.
    bool (MeshHealth::*holds)() const;
};

const HealthVerdict kHealthVerdicts[] = {
    {"closed", "closed", &MeshHealth::isClosed},
    {"manifold", "manifold", &MeshHealth::isManifold},
    {"consistently wound", "consistently_wound", &MeshHealth::isConsistentlyWound},
    {"sound", "sound", &MeshHealth::isSound},
};

// Fills the report from a check that succeeded.
void reportHealth(const MeshHealth& health, ReportFields& report, bool& sound) {
    for (const HealthCount& count : kHealthCounts) {
        report.addCount(count.label, count.key, health.*count.count);
    }
    for (const HealthVerdict& verdict : kHealthVerdicts) {
        report.addFlag(verdict.label, verdict.key, (health.*verdict.holds)());
    }
    sound = health.isSound();
}

}  // namespace

bool healthReport(const StlModel& model, ReportFields& report, bool& sound) {
    MeshHealth health;
    // When the check fails, report and sound are left as the caller passed them.
    if (!checkMeshHealth(model, health)) return false;
    reportHealth(health, report, sound);
    return true;
}

bool healthReport(PositionMesh&& mesh, ReportFields& report, bool& sound) {
    MeshHealth health;
    // A named rvalue reference is an lvalue, so the move is needed to pass it on as an rvalue; the
    // caller should not rely on the mesh's contents afterwards.
    if (!checkMeshHealth(std::move(mesh), health)) return false;
    reportHealth(health, report, sound);
    return true;
}

}  // namespace stlmesh

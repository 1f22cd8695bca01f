#pragma once

#include <stlmesh/ReportFields.h>

namespace stlmesh {

class StlModel;
struct PositionMesh;

// What stands between a model and a sound solid, as `stltool check` shows
// it: the counts of MeshHealth, then its verdicts (closed, manifold,
// consistently wound, sound). Returns false, with report and sound
// untouched, only when the memory for the check cannot be had; sound is
// MeshHealth::isSound.
bool healthReport(const StlModel& model, ReportFields& report, bool& sound);
// The same report of a mesh read by position, which it uses up
// (checkMeshHealth of a PositionMesh): the same fields as for the model read
// from that file.
bool healthReport(PositionMesh&& mesh, ReportFields& report, bool& sound);

}  // namespace stlmesh

#pragma once

#include <stlmesh/ReportFields.h>

namespace stlmesh {

class StlModel;

// What stands between a model and a sound solid, as `stltool check` shows
// it: the counts of MeshHealth, then its verdicts (closed, manifold,
// consistently wound, sound). Returns false, with report and sound
// untouched, only when the memory for the check cannot be had; sound is
// MeshHealth::isSound.
bool healthReport(const StlModel& model, ReportFields& report, bool& sound);

}  // namespace stlmesh

#pragma once

#include <stlmesh/MeshRepair.h>
#include <stlmesh/ReportFields.h>

namespace stlmesh {

// What a repair did, as `stltool repair` shows it: what each step changed,
// in the order the steps run, then the counts of the check of the result
// that decide soundness, and whether it is sound.
void repairReport(const MeshRepairReport& repair, ReportFields& report);

}  // namespace stlmesh

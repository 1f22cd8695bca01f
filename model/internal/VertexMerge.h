#pragma once

#include <cstdint>

#include "RepairMesh.h"

namespace stlmesh {

// Moves every position within `tolerance` (Euclidean, in double) of an
// earlier kept position onto the lowest-numbered such one, and points the
// corners there; a kept position is one that moved nowhere, so a chain of
// close positions never drifts further than the tolerance from where it
// merged. Positions that are not finite never merge. Returns how many
// positions merged away. Time linear in the positions for a tolerance small
// beside the spacing of the mesh (a grid of tolerance-sized cells). Throws
// std::bad_alloc.
uint32_t mergeCloseVertices(RepairMesh& mesh, float tolerance);

}  // namespace stlmesh

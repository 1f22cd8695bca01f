#pragma once

#include <string>

#include "ToolStreams.h"

namespace stlmesh {
class StlModel;
struct PositionMesh;
}  // namespace stlmesh

// Reads one model in the format its extension names (readMeshFile), with a
// progress line on a terminal when the read takes over a second. Returns
// what the read returned.
bool readModelShowingProgress(ToolStreams& streams, const std::string& path,
                              stlmesh::StlModel& model);

// The same read by position, without drawing arrays (readMeshFileByPosition);
// on failure errorText is the model's errorText().
bool readPositionMeshShowingProgress(ToolStreams& streams, const std::string& path,
                                     stlmesh::PositionMesh& mesh, std::string& errorText);

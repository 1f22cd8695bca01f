#pragma once

#include <string>

#include <stlmesh/Matrix4.h>
#include <stlmesh/StlModel.h>

namespace stlmesh {

// Wavefront OBJ text: one "v" and one "vn" line per welded vertex, in the
// model's order, then one "f a//a b//b c//c" line per whole triangle with
// the welded indices (1-based). Numbers are the shortest text that reads
// back to the same float, so positions and normals survive exactly.
// Returns false with the line for people in errorText (see MeshFileWriter.h).
bool writeObjFile(const StlModel& model, const std::string& path, const Matrix4* transform,
                  std::string& errorText);

}  // namespace stlmesh

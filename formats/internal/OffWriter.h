#pragma once

#include <string>

#include <stlmesh/Matrix4.h>
#include <stlmesh/StlModel.h>

namespace stlmesh {

// OFF text: "OFF", the counts line "V F 0", one line per welded vertex (its
// position; the format has no normals) and "3 a b c" per whole triangle
// with 0-based indices. Numbers are the shortest text that reads back to the
// same float. Returns false with the line for people in errorText (see
// MeshFileWriter.h).
bool writeOffFile(const StlModel& model, const std::string& path, const Matrix4* transform,
                  std::string& errorText);

}  // namespace stlmesh

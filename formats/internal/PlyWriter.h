#pragma once

#include <string>

#include <stlmesh/Matrix4.h>
#include <stlmesh/StlModel.h>

namespace stlmesh {

// PLY: a "vertex" element with float x y z nx ny nz per welded vertex, in
// the model's order, and a "face" element with a "vertex_indices" list
// (uchar count, uint indices, 0-based) per whole triangle. Binary
// little-endian by default; ASCII text with the shortest numbers that read
// back to the same float when ascii is set. Returns false with the message
// in errorText (see MeshFileWriter.h).
bool writePlyFile(const StlModel& model, const std::string& path, bool ascii,
                  const Matrix4* transform, std::string& errorText);

}  // namespace stlmesh

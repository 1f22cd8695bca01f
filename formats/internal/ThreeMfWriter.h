#pragma once

#include <string>

#include <stlmesh/LengthUnit.h>
#include <stlmesh/Matrix4.h>
#include <stlmesh/StlModel.h>

namespace stlmesh {

// 3MF through lib3mf: one mesh object of the welded vertices (positions
// only; 3MF has no normals) and whole triangles, one build item without a
// transform, the unit declared as given (the coordinates are written as
// they are, not converted), and each facet's own colour where the model has
// facet colours (facetColors, alpha above 0). lib3mf writes coordinates
// with six decimals. The package is made in memory and written through
// AtomicFileWriter; lib3mf never touches the path. Returns false with the
// line in errorText (see MeshFileWriter.h); a lib3mf failure gives "cannot
// make the 3MF package: lib3mf failed".
bool writeThreeMfFile(const StlModel& model, const std::string& path, LengthUnit unit,
                      const Matrix4* transform, std::string& errorText);

}  // namespace stlmesh

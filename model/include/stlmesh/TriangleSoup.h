#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <stlmesh/Float3.h>

namespace stlmesh {

// A mesh as a reader of another format (OBJ, PLY, OFF: formats/) has it
// before the weld: points and normals in lists of their own, and three
// corners per triangle, each naming one point and one normal. The model
// welds it as it welds an STL file's facets (StlModel::readWith).
//
// Every entry of cornerPoints names a point and every entry of
// cornerNormals a normal; both hold the same number of entries, a multiple
// of three. A reader that has no normal for a face gives it the
// right-hand-rule normal of its corners (computeFaceNormal).
struct TriangleSoup {
    std::vector<Float3> points;
    std::vector<Float3> normals;
    std::vector<uint32_t> cornerPoints;
    std::vector<uint32_t> cornerNormals;
    // The file is text (reported as the "ascii" encoding), else binary.
    bool text = true;
    // The unit of length the file declared ("inch"), for a format that
    // declares one; the points are in millimetres whatever it was.
    std::string unit;
};

}  // namespace stlmesh

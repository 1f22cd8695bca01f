#pragma once

#include <string>

#include <stlmesh/LengthUnit.h>
#include <stlmesh/Matrix4.h>
#include <stlmesh/MeshFormat.h>
#include <stlmesh/StlModel.h>

namespace stlmesh {

// How a mesh is written: the format, its encoding where it has two, and an
// optional transform of the positions (normals turn with its upper-left
// 3x3, not rescaled), as StlModel::save takes it.
struct MeshWriteOptions {
    MeshFormat format = MeshFormat::stl;
    // STL and PLY: ASCII text, else binary. The other formats have one
    // encoding each (text).
    bool ascii = false;
    // Not owned; null for none. Must stay valid during the call.
    const Matrix4* transform = nullptr;
    // 3MF: the unit the coordinates are declared in (written as they are).
    LengthUnit unit = LengthUnit::millimeter;
    // STL only, as StlWriteOptions has them: every float's digits in text, the
    // name or header text to write (null for the default), unit normals.
    bool exactDigits = false;
    const char* name = nullptr;
    bool unitNormals = false;
};

// Writes the model's mesh to path in the chosen format. Every format goes
// through AtomicFileWriter, so a failure leaves the target as it was. STL
// is StlModel::save itself, with the options above. Returns false on failure
// with a line for people in errorText: the step that failed and the system's
// reason, without the path, as StlModel::errorText() and
// AtomicFileWriter::errorText() give it ("cannot write: No space left on
// device"); errorText is not touched on success. The mesh is not changed.
// The formats and what each keeps: ObjWriter.h, PlyWriter.h, OffWriter.h in
// internal/.
bool writeMeshFile(StlModel& model, const std::string& path, const MeshWriteOptions& options,
                   std::string& errorText);

}  // namespace stlmesh

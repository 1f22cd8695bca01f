#pragma once

#include <string>

#include <stlmesh/MeshFormat.h>
#include <stlmesh/PositionMesh.h>
#include <stlmesh/StlModel.h>

namespace stlmesh {

// Reads the mesh file at path into model, choosing the reader by the path's
// extension (MeshFormat.h): OBJ, PLY and OFF through their readers
// (internal/ObjReader.h, PlyReader.h, OffReader.h) and StlModel::readWith,
// so they get the STL file's weld, box, interleaved array and messages.
// Every other path, STL or with an extension no reader knows, is read by
// StlModel::read exactly as before. Returns what the read returns; the
// messages are the model's (getErrorMessage, errorText).
bool readMeshFile(StlModel& model, const char* path);

// Reads the mesh file at path as readMeshFile does, welded by position and
// without drawing arrays (readPositionMesh), for a caller that checks the
// mesh rather than draws it. On failure errorText is the model's errorText().
bool readMeshFileByPosition(const char* path, PositionMesh& mesh, std::string& errorText);

// Reads the file at path as the given format, whatever its name says.
bool readMeshFileAs(StlModel& model, const char* path, MeshFormat format);

}  // namespace stlmesh

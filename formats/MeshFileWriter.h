#pragma once

#include <string>

#include <stlmesh/Matrix4.h>
#include <stlmesh/StlModel.h>

#include "MeshFormat.h"

// How a mesh is written: the format, its encoding where it has two, and an
// optional transform of the positions (normals turn with its upper-left
// 3x3, not rescaled), as StlModel::save takes it.
struct MeshWriteOptions {
    MeshFormat format = MeshFormat::stl;
    // STL: ASCII text, else binary.
    bool ascii = false;
    // Not owned; null for none. Must stay valid during the call.
    const stlmesh::Matrix4* transform = nullptr;
    // As stlmesh::StlWriteOptions has them: every float's digits in text, the
    // name or header text to write (null for the default), unit normals.
    bool exactDigits = false;
    const char* name = nullptr;
    bool unitNormals = false;
};

// Writes the model's mesh to path in the chosen format. Every format goes
// through AtomicFileWriter, so a failure leaves the target as it was. STL
// is StlModel::save itself, with the options above. Returns false with the writer's message in
// errorMessage (which ends in the path) on failure; errorMessage is not
// touched on success. The mesh is not changed.
bool writeMeshFile(stlmesh::StlModel& model, const std::string& path,
                   const MeshWriteOptions& options, std::string& errorMessage);

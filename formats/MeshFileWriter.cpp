/*
 * Sends a model to the writer of the chosen format and passes on the options that format uses:
 * ascii reaches PLY and STL, unit reaches 3MF alone. STL leaves the switch and is saved by the
 * model itself, with the options copied into its own structure.
 */
#include <stlmesh/MeshFileWriter.h>

#include "ObjWriter.h"
#include "OffWriter.h"
#include "PlyWriter.h"
#if defined(STLMESH_WITH_3MF)
#include "ThreeMfWriter.h"
#endif

namespace stlmesh {

bool writeMeshFile(StlModel& model, const std::string& path, const MeshWriteOptions& options,
                   std::string& errorText) {
    switch (options.format) {
        case MeshFormat::obj:
            return writeObjFile(model, path, options.transform, errorText);
        case MeshFormat::ply:
            return writePlyFile(model, path, options.ascii, options.transform, errorText);
        case MeshFormat::off:
            return writeOffFile(model, path, options.transform, errorText);
        case MeshFormat::threeMf:
#if defined(STLMESH_WITH_3MF)
            return writeThreeMfFile(model, path, options.unit, options.transform, errorText);
#else
            errorText = "cannot write 3MF: this build has no 3MF writer";
            return false;
#endif
        case MeshFormat::stl:
            break;
    }
    stlmesh::StlWriteOptions stl;
    stl.binary = !options.ascii;
    stl.transform = options.transform;
    stl.exactDigits = options.exactDigits;
    stl.name = options.name;
    stl.unitNormals = options.unitNormals;
    // save leaves its message in the model, so it is copied out for the caller.
    if (model.save(path.c_str(), stl)) return true;
    errorText = model.errorText();
    return false;
}

}  // namespace stlmesh

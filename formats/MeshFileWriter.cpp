#include <stlmesh/MeshFileWriter.h>

#include "ObjWriter.h"
#include "OffWriter.h"
#include "PlyWriter.h"

namespace stlmesh {

bool writeMeshFile(StlModel& model, const std::string& path, const MeshWriteOptions& options,
                   std::string& errorMessage) {
    switch (options.format) {
        case MeshFormat::obj:
            return writeObjFile(model, path, options.transform, errorMessage);
        case MeshFormat::ply:
            return writePlyFile(model, path, options.ascii, options.transform, errorMessage);
        case MeshFormat::off:
            return writeOffFile(model, path, options.transform, errorMessage);
        case MeshFormat::stl:
            break;
    }
    stlmesh::StlWriteOptions stl;
    stl.binary = !options.ascii;
    stl.transform = options.transform;
    stl.exactDigits = options.exactDigits;
    stl.name = options.name;
    stl.unitNormals = options.unitNormals;
    if (model.save(path.c_str(), stl)) return true;
    errorMessage = model.getErrorMessage();
    return false;
}

}  // namespace stlmesh

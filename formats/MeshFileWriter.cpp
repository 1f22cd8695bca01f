#include <stlmesh/MeshFileWriter.h>

#include "ObjWriter.h"
#include "OffWriter.h"
#include "PlyWriter.h"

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
    errorText = model.errorText();
    return false;
}

}  // namespace stlmesh

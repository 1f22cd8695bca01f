#include "MeshFileWriter.h"

using stlmesh::StlModel;

bool writeMeshFile(StlModel& model, const std::string& path, const MeshWriteOptions& options,
                   std::string& errorMessage) {
    switch (options.format) {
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

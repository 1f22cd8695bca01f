#include "MeshFileWriter.h"

using stlmesh::StlModel;

bool writeMeshFile(StlModel& model, const std::string& path, const MeshWriteOptions& options,
                   std::string& errorMessage) {
    switch (options.format) {
        case MeshFormat::stl:
            break;
    }
    if (model.save(path.c_str(), !options.ascii, options.transform)) return true;
    errorMessage = model.getErrorMessage();
    return false;
}

/*
 * Turns a path or an explicit format into a filled StlModel. readMeshFile picks the format from
 * the name and leaves the work to readMeshFileAs, which gives readWith a soup reader or falls back
 * to the model's own read. readMeshFileByPosition wraps readMeshFile in a callback for
 * readPositionMesh.
 */
#include <stlmesh/MeshFileReader.h>
#include <stlmesh/MeshFormat.h>

#include "ObjReader.h"
#include "OffReader.h"
#include "PlyReader.h"
#if defined(STLMESH_WITH_3MF)
#include "ThreeMfReader.h"
#endif

namespace stlmesh {

bool readMeshFile(StlModel& model, const char* path) {
    MeshFormat format = MeshFormat::stl;
    // A null path skips the lookup, which would build a std::string from it, and goes on as STL.
    if (path && !meshFormatOfPath(path, format)) format = MeshFormat::stl;
    return readMeshFileAs(model, path, format);
}

bool readMeshFileByPosition(const char* path, PositionMesh& mesh, std::string& errorText) {
    return readPositionMesh([path](StlModel& model) { return readMeshFile(model, path); }, mesh,
                            errorText);
}

bool readMeshFileAs(StlModel& model, const char* path, MeshFormat format) {
    switch (format) {
        case MeshFormat::obj:
            return model.readWith(path, "OBJ", readObjSoup);
        case MeshFormat::ply:
            return model.readWith(path, "PLY", readPlySoup);
        case MeshFormat::off:
            return model.readWith(path, "OFF", readOffSoup);
        case MeshFormat::threeMf:
#if defined(STLMESH_WITH_3MF)
            return model.readWith(path, "3MF", readThreeMfSoup);
#else
            break;
#endif
        case MeshFormat::stl:
            break;
    }
    return model.read(path);
}

}  // namespace stlmesh

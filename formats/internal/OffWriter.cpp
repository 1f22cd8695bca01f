/*
 * Writes a model as OFF text from a callback run through writeMeshFileThrough: the keyword and
 * counts, then the vertex lines, then the triangle lines, all drawn from one WrittenMesh built
 * with the transform.
 */
#include "OffWriter.h"

#include "MeshFileOutput.h"

namespace stlmesh {

bool writeOffFile(const StlModel& model, const std::string& path, const Matrix4* transform,
                  std::string& errorText) {
    return writeMeshFileThrough(
        path, AtomicFileWriter::Mode::binary, errorText, [&](MeshFileOutput& out) {
            const WrittenMesh mesh(model, transform);
            out.text() += "OFF\n" + std::to_string(mesh.vertexCount()) + ' ' +
                          std::to_string(mesh.triangleCount()) + " 0\n";
            appendVertexLines(mesh, "", VertexLine::position, out);
            appendCountedTriangleLines(mesh, out);
        });
}

}  // namespace stlmesh

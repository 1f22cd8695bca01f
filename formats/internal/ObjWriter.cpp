/*
 * Writes a mesh as OBJ text: a comment with the counts, then positions, normals and faces, filled
 * in by writeObjText as the callback of writeMeshFileThrough.
 */
#include "ObjWriter.h"

#include "MeshFileOutput.h"

namespace stlmesh {

namespace {

void writeObjText(const WrittenMesh& mesh, MeshFileOutput& out) {
    std::string& text = out.text();
    text += "# " + std::to_string(mesh.vertexCount()) + " vertices, " +
            std::to_string(mesh.triangleCount()) + " triangles\n";
    appendVertexLines(mesh, "v ", VertexLine::position, out);
    appendVertexLines(mesh, "vn ", VertexLine::normal, out);
    for (uint32_t t = 0; t < mesh.triangleCount(); ++t) {
        text += 'f';
        for (int c = 0; c < 3; ++c) {
            // OBJ counts from 1, and the 64-bit sum keeps index 4294967295 from wrapping to 0.
            // Position and normal lines follow the same vertex order, so one number serves both:
            // vertex 0 gives "1//1".
            const std::string index = std::to_string(uint64_t(mesh.corner(t, c)) + 1);
            text += ' ';
            text += index;
            text += "//";
            text += index;
        }
        text += '\n';
        out.flushWhenFull();
    }
}

}  // namespace

bool writeObjFile(const StlModel& model, const std::string& path, const Matrix4* transform,
                  std::string& errorText) {
    return writeMeshFileThrough(
        path, AtomicFileWriter::Mode::binary, errorText,
        [&](MeshFileOutput& out) { writeObjText(WrittenMesh(model, transform), out); });
}

}  // namespace stlmesh

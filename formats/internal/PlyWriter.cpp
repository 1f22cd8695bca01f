/*
 * Writes a model as PLY text or little-endian binary from a callback run through
 * writeMeshFileThrough. The header is text in both forms and goes first, since its counts and
 * property list tell a reader how to take the body; vertices and then triangles follow.
 */
#include "PlyWriter.h"

#include "MeshFileOutput.h"

namespace stlmesh {

namespace {

// The body has to match these declarations in order and type, so a property added here needs its
// value in both the ASCII and the binary branch.
void writePlyHeader(const WrittenMesh& mesh, bool ascii, MeshFileOutput& out) {
    out.text() += std::string("ply\nformat ") + (ascii ? "ascii" : "binary_little_endian") +
                  " 1.0\n"
                  "element vertex " +
                  std::to_string(mesh.vertexCount()) +
                  "\n"
                  "property float x\nproperty float y\nproperty float z\n"
                  "property float nx\nproperty float ny\nproperty float nz\n"
                  "element face " +
                  std::to_string(mesh.triangleCount()) +
                  "\n"
                  "property list uchar uint vertex_indices\n"
                  "end_header\n";
}

void writeBinaryElements(const WrittenMesh& mesh, MeshFileOutput& out) {
    for (uint32_t v = 0; v < mesh.vertexCount(); ++v) {
        // Position before normal, as declared: six floats, 24 bytes per vertex.
        for (const Float3& value : {mesh.position(v), mesh.normal(v)}) {
            out.appendFloat(value.x);
            out.appendFloat(value.y);
            out.appendFloat(value.z);
        }
        out.flushWhenFull();
    }
    for (uint32_t t = 0; t < mesh.triangleCount(); ++t) {
        // The uchar length of the list; with three four-byte indices a face takes 13 bytes.
        out.appendByte(3);
        for (int c = 0; c < 3; ++c) out.appendUint32(mesh.corner(t, c));
        out.flushWhenFull();
    }
}

}  // namespace

bool writePlyFile(const StlModel& model, const std::string& path, bool ascii,
                  const Matrix4* transform, std::string& errorText) {
    return writeMeshFileThrough(
        path, AtomicFileWriter::Mode::binary, errorText, [&](MeshFileOutput& out) {
            const WrittenMesh mesh(model, transform);
            writePlyHeader(mesh, ascii, out);
            if (ascii) {
                appendVertexLines(mesh, "", VertexLine::positionAndNormal, out);
                appendCountedTriangleLines(mesh, out);
            } else {
                writeBinaryElements(mesh, out);
            }
        });
}

}  // namespace stlmesh

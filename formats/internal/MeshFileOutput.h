#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <stlmesh/AtomicFileWriter.h>
#include <stlmesh/Float3.h>
#include <stlmesh/Matrix4.h>
#include <stlmesh/StlModel.h>

namespace stlmesh {

// Bytes for a mesh file, gathered in a piece of bounded size that goes to
// the atomic writer whenever it fills: a writer never holds more than one
// piece of its output, however large the mesh.
class MeshFileOutput {
public:
    explicit MeshFileOutput(AtomicFileWriter& target);

    // The piece being filled; text may be appended to it directly.
    std::string& text() { return piece; }
    // Shortest text that reads back to the same float ("0.1", "1e+30").
    void appendNumber(float value);
    // Three numbers with a blank between them.
    void appendNumbers(const Float3& value);
    // Little-endian bytes whatever the host.
    void appendUint32(uint32_t value);
    void appendFloat(float value);
    void appendByte(uint8_t value) { piece += char(value); }

    // Called after each element: hands the piece over once it is full.
    void flushWhenFull();
    // Hands over the rest and commits the file; false when any write, the
    // close or the rename failed.
    bool finish();

private:
    void flush();

    AtomicFileWriter& file;
    std::string piece;
};

// The model's welded arrays as a writer emits them: positions through the
// transform when there is one, normals through its upper-left 3x3 (not
// rescaled), and only whole triangles.
class WrittenMesh {
public:
    WrittenMesh(const StlModel& model, const Matrix4* transform);

    uint32_t vertexCount() const { return model.vertexCount(); }
    uint32_t triangleCount() const { return model.triangleCount(); }
    Float3 position(uint32_t vertex) const;
    Float3 normal(uint32_t vertex) const;
    // Corner 0, 1 or 2 of a triangle: the index of its vertex.
    uint32_t corner(uint32_t triangle, int which) const {
        return model.indexData()[size_t(triangle) * 3 + size_t(which)];
    }

private:
    const StlModel& model;
    const Matrix4* positionTransform;
    Matrix4 normalMatrix{};
};

// What a vertex line holds after its prefix.
enum class VertexLine { position, normal, positionAndNormal };

// One line per vertex, "PREFIX x y z" (and " nx ny nz" for both), flushed
// as the piece fills.
void appendVertexLines(const WrittenMesh& mesh, const char* prefix, VertexLine content,
                       MeshFileOutput& out);
// "3 a b c" per whole triangle, 0-based: the faces of OFF and ASCII PLY.
void appendCountedTriangleLines(const WrittenMesh& mesh, MeshFileOutput& out);

// Opens path through an AtomicFileWriter, has writeContent fill it and
// commits: the target is replaced only when all went well. On failure
// returns false with the writer's line for people in errorText ("cannot
// open for writing: Permission denied"), or "cannot write: out of memory".
bool writeMeshFileThrough(const std::string& path, AtomicFileWriter::Mode mode,
                          std::string& errorText,
                          const std::function<void(MeshFileOutput&)>& writeContent);

}  // namespace stlmesh

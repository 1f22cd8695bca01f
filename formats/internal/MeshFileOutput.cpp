/*
 * Gathers the bytes of a mesh file in a string and hands them to an AtomicFileWriter in pieces of
 * about one mebibyte. writeMeshFileThrough opens the target, lets a callback append through
 * MeshFileOutput and then calls finish, which flushes the rest and commits. WrittenMesh gives that
 * callback positions and normals with the transform already applied. Code that appends in a loop
 * has to call flushWhenFull after each element, or the string grows with the mesh.
 */
#include "MeshFileOutput.h"

#include <charconv>
#include <cstring>
#include <new>
#include <stdexcept>

#include <stlmesh/Float3Math.h>

namespace stlmesh {

namespace {

constexpr size_t kPieceBytes = 1 << 20;

Float3 floatsAt(const float* floats, uint32_t vertex) {
    // Widened before multiplying: three times vertex 1,500,000,000 no longer fits in 32 bits.
    const size_t i = size_t(vertex) * 3;
    return Float3{floats[i], floats[i + 1], floats[i + 2]};
}

}  // namespace

MeshFileOutput::MeshFileOutput(AtomicFileWriter& target) : file(target) {
    // Fullness is checked only between elements, so the spare 4096 bytes let the one that crosses
    // the limit fit without a reallocation.
    piece.reserve(kPieceBytes + 4096);
}

// The shortest form of a float fits easily in 32 characters, so the error code is not looked at.
// to_chars ignores the locale: the decimal mark is a point everywhere.
void MeshFileOutput::appendNumber(float value) {
    char digits[32];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    piece.append(digits, end.ptr);
}

void MeshFileOutput::appendNumbers(const Float3& value) {
    appendNumber(value.x);
    piece += ' ';
    appendNumber(value.y);
    piece += ' ';
    appendNumber(value.z);
}

void MeshFileOutput::appendUint32(uint32_t value) {
    const char bytes[4] = {char(value & 0xFFu), char((value >> 8) & 0xFFu),
                           char((value >> 16) & 0xFFu), char((value >> 24) & 0xFFu)};
    piece.append(bytes, sizeof bytes);
}

void MeshFileOutput::appendFloat(float value) {
    static_assert(sizeof(float) == sizeof(uint32_t), "IEEE single precision expected");
    uint32_t bits;
    // Copies the bits, as reading a float through an integer pointer would break the aliasing
    // rules; 1.0f is 0x3F800000 and goes out as 00 00 80 3F.
    std::memcpy(&bits, &value, sizeof bits);
    appendUint32(bits);
}

void MeshFileOutput::flushWhenFull() {
    if (piece.size() >= kPieceBytes) flush();
}

bool MeshFileOutput::finish() {
    // flush does not look at the result of its write; the result of commit has to stand for it.
    flush();
    return file.commit();
}

void MeshFileOutput::flush() {
    file.write(piece.data(), piece.size());
    piece.clear();
}

WrittenMesh::WrittenMesh(const StlModel& source, const Matrix4* transform)
    : model(source), positionTransform(transform) {
    if (!transform) return;
    normalMatrix = *transform;
    // These elements hold the translation, which moves points but must not shift directions.
    normalMatrix[12] = normalMatrix[13] = normalMatrix[14] = 0.0f;
}

Float3 WrittenMesh::position(uint32_t vertex) const {
    const Float3 p = floatsAt(model.vertexData(), vertex);
    return positionTransform ? transformPoint(*positionTransform, p) : p;
}

Float3 WrittenMesh::normal(uint32_t vertex) const {
    const Float3 n = floatsAt(model.normalData(), vertex);
    return positionTransform ? transformPoint(normalMatrix, n) : n;
}

void appendVertexLines(const WrittenMesh& mesh, const char* prefix, VertexLine content,
                       MeshFileOutput& out) {
    // A flush clears this same string, so the reference stays good through the loop.
    std::string& text = out.text();
    for (uint32_t v = 0; v < mesh.vertexCount(); ++v) {
        text += prefix;
        if (content != VertexLine::normal) out.appendNumbers(mesh.position(v));
        if (content == VertexLine::positionAndNormal) text += ' ';
        if (content != VertexLine::position) out.appendNumbers(mesh.normal(v));
        text += '\n';
        out.flushWhenFull();
    }
}

void appendCountedTriangleLines(const WrittenMesh& mesh, MeshFileOutput& out) {
    std::string& text = out.text();
    for (uint32_t t = 0; t < mesh.triangleCount(); ++t) {
        text += '3';
        for (int c = 0; c < 3; ++c) {
            text += ' ';
            text += std::to_string(mesh.corner(t, c));
        }
        text += '\n';
        out.flushWhenFull();
    }
}

bool writeMeshFileThrough(const std::string& path, AtomicFileWriter::Mode mode,
                          std::string& errorText,
                          const std::function<void(MeshFileOutput&)>& writeContent) {
    try {
        AtomicFileWriter target;
        if (target.open(path, mode)) {
            MeshFileOutput out(target);
            writeContent(out);
            if (out.finish()) return true;
        }
        errorText = target.errorText();
        return false;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    // Both handlers fall through to here. The writer is already destroyed by then, so a fixed
    // message takes the place of its own.
    errorText = "cannot write: out of memory";
    return false;
}

}  // namespace stlmesh

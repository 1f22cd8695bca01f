#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <stlmesh/MeshFileWriter.h>
#include <stlmesh/StlModel.h>

#include "StlFixtures.h"
#include "WrittenFiles.h"

using stlmesh::Matrix4;
using stlmesh::MeshFormat;
using stlmesh::MeshWriteOptions;
using stlmesh::StlModel;
using stlmesh::writeMeshFile;

namespace {

// Two triangles over four welded vertices, with numbers whose shortest text
// needs every digit a float has (0.1f, 1e-07f) and a normal that is not
// unit length, so a writer that rounds, renormalizes or re-welds shows.
StlModel twoTriangles() {
    const float vertices[] = {0, 0, 0, 1, 0, 0, 0.1f, 1, -2.5f, 1, 1, 1e-7f};
    const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0.6f, 0.8f, 0, 0, 2};
    const uint32_t indices[] = {0, 1, 2, 1, 3, 2};
    StlModel model;
    model.setMesh(vertices, 4, normals, 4, indices, 6);
    return model;
}

std::string littleEndian(const std::vector<float>& floats) {
    std::string bytes;
    for (const float value : floats) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        for (int shift = 0; shift < 32; shift += 8) bytes += char((bits >> shift) & 0xFFu);
    }
    return bytes;
}

std::string binaryFace(uint32_t a, uint32_t b, uint32_t c) {
    std::string bytes(1, char(3));
    for (const uint32_t index : {a, b, c}) {
        for (int shift = 0; shift < 32; shift += 8) bytes += char((index >> shift) & 0xFFu);
    }
    return bytes;
}

std::string plyHeader(const char* encoding) {
    return std::string("ply\nformat ") + encoding +
           " 1.0\nelement vertex 4\n"
           "property float x\nproperty float y\nproperty float z\n"
           "property float nx\nproperty float ny\nproperty float nz\n"
           "element face 2\nproperty list uchar uint vertex_indices\nend_header\n";
}

// Each format's whole file for the same mesh: the welded arrays in order,
// every float in the shortest text that reads back to it.
TEST(MeshFileWriter, EachFormatWritesTheWeldedArraysExactly) {
    struct Case {
        const char* name;
        MeshWriteOptions options;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"obj",
         {MeshFormat::obj, false, nullptr},
         "# 4 vertices, 2 triangles\n"
         "v 0 0 0\nv 1 0 0\nv 0.1 1 -2.5\nv 1 1 1e-07\n"
         "vn 0 0 1\nvn 0 0 1\nvn 0 0.6 0.8\nvn 0 0 2\n"
         "f 1//1 2//2 3//3\nf 2//2 4//4 3//3\n"},
        {"off",
         {MeshFormat::off, false, nullptr},
         "OFF\n4 2 0\n0 0 0\n1 0 0\n0.1 1 -2.5\n1 1 1e-07\n3 0 1 2\n3 1 3 2\n"},
        {"ply-ascii",
         {MeshFormat::ply, true, nullptr},
         plyHeader("ascii") + "0 0 0 0 0 1\n1 0 0 0 0 1\n0.1 1 -2.5 0 0.6 0.8\n1 1 1e-07 0 0 2\n"
                              "3 0 1 2\n3 1 3 2\n"},
        {"ply-binary",
         {MeshFormat::ply, false, nullptr},
         plyHeader("binary_little_endian") +
             littleEndian({0,    0, 0,     0, 0,    1,    1, 0, 0,     0, 0, 1,
                           0.1f, 1, -2.5f, 0, 0.6f, 0.8f, 1, 1, 1e-7f, 0, 0, 2}) +
             binaryFace(0, 1, 2) + binaryFace(1, 3, 2)},
    };
    StlModel model = twoTriangles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = outputPath(std::string("written-") + c.name);
        std::string message = "untouched";
        ASSERT_TRUE(writeMeshFile(model, path, c.options, message));
        EXPECT_EQ(fileBytes(path), c.expected);
        EXPECT_EQ(message, "untouched");
    }
}

// Positions through the whole matrix, normals through its 3x3 only.
TEST(MeshFileWriter, TransformMovesPositionsAndTurnsNormals) {
    Matrix4 transform{};
    transform[0] = 2.0f, transform[5] = 2.0f, transform[10] = -1.0f, transform[15] = 1.0f;
    transform[12] = 10.0f, transform[13] = 0.5f, transform[14] = 3.0f;
    StlModel model = twoTriangles();
    const std::string path = outputPath("moved.obj");
    std::string message;
    ASSERT_TRUE(writeMeshFile(model, path, {MeshFormat::obj, false, &transform}, message));
    EXPECT_EQ(fileBytes(path),
              "# 4 vertices, 2 triangles\n"
              "v 10 0.5 3\nv 12 0.5 3\nv 10.2 2.5 5.5\nv 12 2.5 3\n"
              "vn 0 0 -1\nvn 0 0 -1\nvn 0 1.2 -0.8\nvn 0 0 -2\n"
              "f 1//1 2//2 3//3\nf 2//2 4//4 3//3\n");
}

// A folder that is a plain file: nothing can be opened there, the message
// says so with the system's reason, and no file is left behind.
TEST(MeshFileWriter, OpenFailureSaysWhyAndLeavesNothing) {
    const std::string plain = fixtures::writeFile("plain-not-a-folder", "x");
    StlModel model = twoTriangles();
    for (const MeshFormat format : {MeshFormat::obj, MeshFormat::ply, MeshFormat::off}) {
        const std::string path = plain + "/mesh";
        std::string message;
        EXPECT_FALSE(writeMeshFile(model, path, {format, false, nullptr}, message));
        // The reason is the system's own, which differs between platforms.
        EXPECT_EQ(message.rfind("cannot open for writing: ", 0), 0u) << message;
    }
    EXPECT_EQ(fileBytes(plain), "x");
}

}  // namespace

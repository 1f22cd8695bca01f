/*
 * Checks readMeshFile on small hand-written OBJ, PLY and OFF files. The helpers at the top build
 * file texts, and two tables drive the tests: one pairs a good file with the mesh it must give,
 * the other a malformed file with its exact error message. The first test reads into a fresh model
 * per case; the second reuses one model that already holds a triangle, to see that a failed read
 * leaves it alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <stlmesh/MeshFileReader.h>
#include <stlmesh/MeshMeasures.h>
#include <stlmesh/StlModel.h>

#include "ModelArrays.h"
#include "StlFixtures.h"

using stlmesh::computeSurfaceArea;
using stlmesh::Float3;
using stlmesh::readMeshFile;
using stlmesh::StlModel;

namespace {

// A U whose first corner is the inner, reflex one: a fan from it covers
// the notch and overlaps itself (area 9), ear clipping gives the U (7).
const char* const kUPoints[] = {"2 1 0", "1 1 0", "1 3 0", "0 3 0",
                                "0 0 0", "3 0 0", "3 3 0", "2 3 0"};

// The ending follows the last part too, so text appended to the result starts a new line.
std::string lines(const std::vector<std::string>& parts, const char* ending = "\n") {
    std::string text;
    for (const std::string& part : parts) text += part + ending;
    return text;
}

// The prefix is "v " for OBJ points and empty for PLY and OFF, whose point lines are bare numbers.
std::string uPoints(const char* prefix, const char* ending = "\n") {
    std::string text;
    for (const char* point : kUPoints) text += std::string(prefix) + point + ending;
    return text;
}

// Big-endian bytes of a value, as a binary_big_endian PLY holds it.
template <class Value>
std::string bigEndian(Value value) {
    unsigned char bytes[sizeof(Value)];
    std::memcpy(bytes, &value, sizeof bytes);
    // Reversing the memory order gives big-endian on a little-endian host: int32 1 lies as 01 00
    // 00 00 and comes out as 00 00 00 01.
    return std::string(std::reverse_iterator<unsigned char*>(bytes + sizeof bytes),
                       std::reverse_iterator<unsigned char*>(bytes));
}

// A vertex takes 36 bytes, three doubles and three floats, and the face 13, a count byte and three
// ints. The values must follow the header's property order and widths, since binary data carries
// no labels.
std::string bigEndianPly() {
    std::string bytes =
        "ply\r\nformat binary_big_endian 1.0\r\ncomment doubles, int indices, normals\r\n"
        "element vertex 3\r\nproperty double x\r\nproperty double y\r\nproperty double z\r\n"
        "property float nx\r\nproperty float ny\r\nproperty float nz\r\n"
        "element face 1\r\nproperty list uchar int vertex_index\r\nend_header\r\n";
    const double points[3][3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    for (const auto& point : points) {
        for (const double coordinate : point) bytes += bigEndian(coordinate);
        // The winding would give (0, 0, 1); this tilted normal shows whether the file's own were
        // used.
        for (const float n : {0.0f, 0.6f, 0.8f}) bytes += bigEndian(n);
    }
    bytes += char(3);
    for (const int32_t index : {0, 1, 2}) bytes += bigEndian(index);
    return bytes;
}

struct GoodFile {
    const char* name;
    std::string text;
    uint32_t triangles;
    uint32_t vertices;
    double area;
    // Compared with every normal of the model, not just the first, so a case has to be flat with
    // one normal throughout.
    Float3 firstNormal;
};

// Each format's quirks: polygons (fan or ear clipping), normals from the
// file or from the winding, comments, CRLF, negative OBJ indices, PLY extra
// properties and elements, the OFF header's forms.
TEST(MeshFileReader, HandWrittenFilesGiveTheirTriangles) {
    // The normal of a counter-clockwise polygon in the xy plane, expected where the file's own
    // normals are absent or incomplete.
    const Float3 up{0, 0, 1};
    const std::string square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
    // A polygon of n corners gives n - 2 triangles: 2 for the square, 6 for the U, whose indices
    // -8 to -1 name points 1 to 8. In file-normals.obj the normal (0, 0, -1) opposes the winding,
    // so it can only come from the file. In one-corner-without-normal.obj the second corner lacks
    // a normal, and the whole face then takes the winding's, dropping (1, 0, 0) at the other two
    // corners as well.
    const std::vector<GoodFile> cases = {
        {"quad.obj", square + "f 1 2 3 4\n", 2, 4, 1.0, up},
        {"u-crlf-negative.obj",
         "# a U, indices from the end\r\n" + uPoints("v ", "\r\n") +
             "f -8 -7 -6 -5 -4 -3 -2 -1\r\n",
         6, 8, 7.0, up},
        {"file-normals.obj",
         lines({"o part", "mtllib part.mtl", "v 0 0 0", "v 1 0 0", "v 0 1 0", "vt 0 0", "vn 0 0 -1",
                "g side", "usemtl red", "s off", "f 1/1/1 2/1/1 3/1/1", "l 1 2"}),
         1, 3, 0.5, Float3{0, 0, -1}},
        {"one-corner-without-normal.obj",
         lines({"v 0 0 0", "v 1 0 0", "v 0 1 0", "vn 1 0 0", "f 1//1 2 3//1"}), 1, 3, 0.5, up},
        {"extras.ply",
         lines({"ply",
                "format ascii 1.0",
                "comment colours, a score, and edges",
                "element vertex 4",
                "property float x",
                "property float y",
                "property float z",
                "property uchar red",
                "property uchar green",
                "property uchar blue",
                "property float confidence",
                "element face 1",
                "property list uchar int vertex_indices",
                "property int flags",
                "element edge 1",
                "property int vertex1",
                "property int vertex2",
                "end_header",
                "0 0 0 255 0 0 0.5",
                "1 0 0 0 255 0 0.5",
                "1 1 0 0 0 255 1",
                "0 1 0 9 9 9 1",
                "4 0 1 2 3 7",
                "0 2"}),
         2, 4, 1.0, up},
        {"u.ply",
         lines({"ply", "format ascii 1.0", "element vertex 8", "property float x",
                "property float y", "property float z", "element face 1",
                "property list uchar uint vertex_indices", "end_header"}) +
             uPoints("") + "8 0 1 2 3 4 5 6 7\n",
         6, 8, 7.0, up},
        {"big-endian.ply", bigEndianPly(), 1, 3, 2.0, Float3{0, 0.6f, 0.8f}},
        {"comments.off",
         "OFF\n# a square\n4 1 0\n\n" + lines({"0 0 0", "1 0 0", "1 1 0 # c"}) +
             "0 1 0\n4 0 1 2 3\n",
         2, 4, 1.0, up},
        {"one-line-header-colours.off", "OFF 3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2 255 0 0\n", 1, 3,
         0.5, up},
        {"no-keyword.off", "3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", 1, 3, 0.5, up},
        {"u-crlf.off", "OFF\r\n8 1 0\r\n" + uPoints("", "\r\n") + "8 0 1 2 3 4 5 6 7\r\n", 6, 8,
         7.0, up},
        {"file-normals.off", "NOFF\n3 1 0\n0 0 0 0 1 0\n1 0 0 0 1 0\n0 1 0 0 1 0\n3 0 1 2\n", 1, 3,
         0.5, Float3{0, 1, 0}},
    };
    for (const GoodFile& c : cases) {
        SCOPED_TRACE(c.name);
        StlModel model;
        // ASSERT ends the whole test at the first file that fails to read, as the checks below
        // need a mesh.
        ASSERT_TRUE(readMeshFile(model, fixtures::writeFile(c.name, c.text).c_str()))
            << model.getErrorMessage();
        EXPECT_EQ(model.triangleCount(), c.triangles);
        EXPECT_EQ(model.vertexCount(), c.vertices);
        // A fan and ear clipping give the U the same counts, 6 triangles over 8 vertices; only the
        // area tells 9 from 7.
        EXPECT_NEAR(computeSurfaceArea(model.vertexData(), model.indexData(), model.indexCount()),
                    c.area, 1e-9);
        // By value: the winding's normals may differ in the sign of a zero.
        for (const Float3& n : inspection::normalList(model)) {
            EXPECT_TRUE(n.x == c.firstNormal.x && n.y == c.firstNormal.y && n.z == c.firstNormal.z)
                << n.x << " " << n.y << " " << n.z;
        }
        EXPECT_TRUE(inspection::meshInvariantsHold(model));
    }
}

struct BadFile {
    const char* name;
    std::string text;
    // Without the path: the test appends ": " and the path before comparing.
    std::string message;
};

// Bad indices and numbers name their line or element; counts the file
// claims are never allocated by, so a huge one in a tiny file is an early
// end, not a failed allocation. The previous mesh stays.
TEST(MeshFileReader, MalformedFilesNameTheirLineOrElement) {
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    const std::string plyHead =
        lines({"ply", "format ascii 1.0", "element vertex 3", "property float x",
               "property float y", "property float z", "element face 1",
               "property list uchar int vertex_indices", "end_header", "0 0 0", "1 0 0", "0 1 0"});
    // OBJ indices count from 1, so 4 is the first beyond three points, and -3 is the lowest valid
    // negative one. PLY and OFF count from 0, so there 3 is beyond. In later-point.obj the point
    // exists, but only after the face, and an index may name only points already read. The 12
    // bytes in huge-count.ply hold exactly one vertex of three floats, so reading stops at vertex
    // 1.
    const std::vector<BadFile> cases = {
        {"beyond.obj", triangle + "f 1 2 4\n",
         "Malformed OBJ file, line 4: point index 4 names no point (3 so far)"},
        {"zero.obj", triangle + "f 0 1 2\n", "Malformed OBJ file, line 4: bad point index \"0\""},
        {"too-negative.obj", triangle + "f -1 -2 -4\n",
         "Malformed OBJ file, line 4: point index -4 names no point (3 so far)"},
        {"normal-beyond.obj", triangle + "vn 0 0 1\nf 1//1 2//2 3//1\n",
         "Malformed OBJ file, line 5: normal index 2 names no normal (1 so far)"},
        {"later-point.obj", "v 0 0 0\nv 1 0 0\nf 1 2 3\nv 0 1 0\n",
         "Malformed OBJ file, line 3: point index 3 names no point (2 so far)"},
        {"bad-number.obj", "v 0 0 0\nv 1 zero 0\n",
         "Malformed OBJ file, line 2: expected three numbers"},
        {"two-corners.obj", triangle + "f 1 2\n",
         "Malformed OBJ file, line 4: a face needs three corners"},
        {"not.ply", "plyx\n", "Malformed PLY file: the first line is not \"ply\""},
        {"type.ply", "ply\nformat ascii 1.0\nelement vertex 1\nproperty quad x\nend_header\n",
         "Malformed PLY file: header line 4 is not understood"},
        {"no-end.ply", "ply\nformat ascii 1.0\n", "Malformed PLY file: no end_header line"},
        {"beyond.ply", plyHead + "3 0 1 3\n", "Malformed PLY file: face 0 names vertex 3 of 3"},
        {"negative.ply", plyHead + "3 0 -1 2\n", "Malformed PLY file: face 0 names vertex -1 of 3"},
        {"short-face.ply", plyHead + "2 0 1\n",
         "Malformed PLY file: face 0 has fewer than three corners"},
        {"huge-count.ply",
         "ply\nformat binary_little_endian 1.0\nelement vertex 4000000000\nproperty float x\n"
         "property float y\nproperty float z\nend_header\n" +
             std::string(12, '\0'),
         "Malformed PLY file: the data ends or does not parse in vertex 1"},
        {"no-x.ply",
         "ply\nformat ascii 1.0\nelement vertex 1\nproperty float y\nproperty float z\n"
         "end_header\n0 0\n",
         "Malformed PLY file: the vertex element has no x, y and z"},
        {"beyond.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 3\n",
         "Malformed OFF file, line 6: index 3 names no point (3 points)"},
        {"huge-count.off", "OFF\n4000000000 4000000000 0\n0 0 0\n",
         "Malformed OFF file, line 3: the file ends after 1 of 4000000000 points and 0 of "
         "4000000000 faces"},
        {"header.off", "4OFF\n3 1 0\n", "Malformed OFF file, line 1: unsupported header \"4OFF\""},
        {"short-face.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n2 0 1\n",
         "Malformed OFF file, line 6: a face needs a corner count of at least three"},
    };
    StlModel model;
    // Has to succeed first: its single triangle is what the loop looks for after each failure.
    ASSERT_TRUE(readMeshFile(
        model,
        fixtures::writeFile("before.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n").c_str()));
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = fixtures::writeFile(c.name, c.text);
        EXPECT_FALSE(readMeshFile(model, path.c_str()));
        // Equality with the path included also catches a message left over from the previous case.
        EXPECT_EQ(model.getErrorMessage(), c.message + ": " + path);
        EXPECT_EQ(model.triangleCount(), 1u);
    }
}

}  // namespace

/*
 * Saves meshes with StlModel, reads the files back and compares them, bit for bit in binary and to
 * six digits in ASCII. A Soup of flat arrays becomes a model through modelOf, is saved to a path
 * from outputPath and is read into a second model. Where admesh and Python were found at configure
 * time, they also measure a tetrahedron of known area and volume, which shows errors that writer
 * and reader have in common.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <stlmesh/StlModel.h>

#include "WrittenFiles.h"

using stlmesh::Float3;
using stlmesh::Matrix4;
using stlmesh::StlModel;

namespace {

// Needed because == takes -0 and +0 as equal. memcpy is a defined way to get at the bits, which a
// pointer cast is not.
uint32_t bitsOf(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// A soup of two triangles with awkward values: thirds, a subnormal, -0, the
// float extremes, and vertex normals that are not unit length. Every corner
// has its own position, so nothing merges on reading.
struct Soup {
    std::vector<float> vertices;
    std::vector<float> normals;
    std::vector<uint32_t> indices;
};

// With finiteOnly the infinity gives way to 3.0e38: infinity minus infinity is NaN, which would
// fail the tolerance check of the ASCII test.
Soup awkwardSoup(bool finiteOnly) {
    const float third = 1.0f / 3.0f;
    const float big = finiteOnly ? 3.0e38f : std::numeric_limits<float>::infinity();
    Soup soup;
    soup.vertices = {third, -0.0f, 1e-40f, 123456.789f,   -7.5e-12f, 2.0f, -third, 1e30f, 5.0f, big,
                     0.1f,  0.2f,  -1.0f,  3.4028235e38f, -1e-5f,    0.7f, 8.25f,  -3.0f};
    // The tests expect the normal of a triangle's first vertex as its facet normal, here floats 0
    // to 2 and 9 to 11. The nines at the other corners would show if the writer averaged normals
    // or took another corner.
    soup.normals = {0.1f, 0.2f, 0.3f, 9, 9, 9, 9, 9, 9, -0.6f, 0.0f, 0.8f, 9, 9, 9, 9, 9, 9};
    soup.indices = {0, 1, 2, 3, 4, 5};
    return soup;
}

// The vertex and normal counts are in groups of three floats, the index count in single indices.
// In scaledTetrahedron the soup is gone before the model is used, so this relies on the model
// keeping its own data.
StlModel modelOf(const Soup& soup) {
    StlModel model;
    model.setMesh(soup.vertices.data(), uint32_t(soup.vertices.size() / 3), soup.normals.data(),
                  uint32_t(soup.normals.size() / 3), soup.indices.data(),
                  uint32_t(soup.indices.size()));
    return model;
}

// Floats of corner q (position) after a read, through the welded indices.
float positionFloat(const StlModel& model, uint32_t corner, int axis) {
    return model.vertexData()[3 * model.indexData()[corner] + axis];
}

TEST(StlWritingRoundTrip, BinaryReproducesPositionsAndFacetNormalsBitForBit) {
    const Soup soup = awkwardSoup(false);
    const std::string path = outputPath("roundtrip.bin.stl");
    ASSERT_TRUE(modelOf(soup).saveBinary(path.c_str(), nullptr));

    StlModel read;
    ASSERT_TRUE(read.read(path.c_str()));
    // Stops the test here if corners are missing, as the loop below indexes all six without a
    // check.
    ASSERT_EQ(read.indexCount(), 6u);
    for (uint32_t q = 0; q < 6; ++q)
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(bitsOf(positionFloat(read, q, axis)), bitsOf(soup.vertices[3 * q + axis]))
                << q << axis;
    ASSERT_EQ(read.getFaceNormals().size(), 2u);
    for (uint32_t t = 0; t < 2; ++t) {
        const Float3 n = read.getFaceNormals()[t];
        const float* written = &soup.normals[9 * t];
        EXPECT_EQ(
            (std::vector<uint32_t>{bitsOf(n.x), bitsOf(n.y), bitsOf(n.z)}),
            (std::vector<uint32_t>{bitsOf(written[0]), bitsOf(written[1]), bitsOf(written[2])}));
    }
}

TEST(StlWritingRoundTrip, AsciiReproducesValuesToSixSignificantDigits) {
    const Soup soup = awkwardSoup(true);
    const std::string path = outputPath("roundtrip.stl");
    ASSERT_TRUE(modelOf(soup).saveAscii(path.c_str(), nullptr));

    StlModel read;
    ASSERT_TRUE(read.read(path.c_str()));
    ASSERT_EQ(read.indexCount(), 6u);
    // Half a unit in the sixth digit, relative; the subnormal reads back as
    // written (1e-40) give or take one single-precision step.
    auto near = [](float got, float expected) {
        // For 123456.789 six digits give 123457, off by 0.21 where 0.62 is allowed. The added
        // 1e-45 serves zero and the subnormal, for which the relative part vanishes.
        return std::fabs(got - expected) <= 5e-6f * std::fabs(expected) + 1e-45f;
    };
    for (uint32_t q = 0; q < 6; ++q)
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_PRED2(near, positionFloat(read, q, axis), soup.vertices[3 * q + axis])
                << q << axis;
    ASSERT_EQ(read.getFaceNormals().size(), 2u);
    for (uint32_t t = 0; t < 2; ++t) {
        const Float3 n = read.getFaceNormals()[t];
        EXPECT_PRED2(near, n.x, soup.normals[9 * t]);
        EXPECT_PRED2(near, n.y, soup.normals[9 * t + 1]);
        EXPECT_PRED2(near, n.z, soup.normals[9 * t + 2]);
    }
}

#if defined(STLVIEW_ADMESH) && defined(STLVIEW_PYTHON3)
// Independent readers of our files, found at configure time: Debian's admesh
// and numpy-stl.

// Tetrahedron (0,0,0), (3,0,0), (0,4,0), (0,0,5), wound outwards: volume 10,
// area 6 + 7.5 + 10 + sqrt(769) / 2. Written through a transform that scales
// by 2 and translates, it has volume 80 and four times the area.
StlModel scaledTetrahedron() {
    const Float3 a{0, 0, 0}, b{3, 0, 0}, c{0, 4, 0}, d{0, 0, 5};
    // The sloping face has the cross product (20, 15, 12), whose length is sqrt(400 + 225 + 144) =
    // sqrt(769).
    const float s = 1.0f / std::sqrt(769.0f);
    const struct {
        Float3 normal;
        Float3 corners[3];
    } faces[] = {
        {{0, 0, -1}, {a, c, b}},
        {{0, -1, 0}, {a, b, d}},
        {{-1, 0, 0}, {a, d, c}},
        {{20 * s, 15 * s, 12 * s}, {b, c, d}},
    };
    Soup soup;
    for (const auto& face : faces) {
        for (const Float3& p : face.corners) {
            // Taken before the position is appended, so that size / 3 is the index of the vertex
            // about to be added.
            soup.indices.push_back(uint32_t(soup.vertices.size() / 3));
            soup.vertices.insert(soup.vertices.end(), {p.x, p.y, p.z});
            soup.normals.insert(soup.normals.end(), {face.normal.x, face.normal.y, face.normal.z});
        }
    }
    return modelOf(soup);
}

const Matrix4 scaleAndTranslate{{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, -2, 3, 1}};
const double tetrahedronVolume = 80.0;
const double tetrahedronArea = 4.0 * (23.5 + std::sqrt(769.0) / 2.0);

// Returns what the command prints to standard output, or an empty string if no pipe can be opened.
// The exit status is not passed on, so callers have to judge by the text.
std::string commandOutput(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
    return output;
}

// The value after the first occurrence of label, skipping blanks and colons.
double numberAfter(const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label);
    // NaN is neither equal nor near to a number, so a missing label fails the caller's check.
    if (at == std::string::npos) return std::nan("");
    std::istringstream rest(text.substr(at + label.size()));
    char c;
    while (rest.get(c) && (c == ' ' || c == ':')) {
    }
    // The loop has already taken the first character of the number; without putting it back, 80
    // would read as 0.
    rest.unget();
    double value = std::nan("");
    rest >> value;
    return value;
}

TEST(StlWritingRoundTrip, IndependentToolsAgreeOnCountAreaAndVolume) {
    for (bool binary : {true, false}) {
        const std::string path = outputPath(binary ? "tetrahedron.bin.stl" : "tetrahedron.stl");
        // The transformed corners are (1, -2, 3), (7, -2, 3), (1, 6, 3) and (1, -2, 13), small
        // whole numbers that both encodings hold exactly.
        ASSERT_TRUE(scaledTetrahedron().save(path.c_str(), binary, &scaleAndTranslate));

        const std::string admesh =
            commandOutput(std::string(STLVIEW_ADMESH) + " '" + path + "' 2>&1");
        EXPECT_NE(admesh.find(binary ? "Binary STL file" : "ASCII STL file"), std::string::npos)
            << admesh;
        EXPECT_EQ(numberAfter(admesh, "Number of facets   "), 4.0) << admesh;
        EXPECT_NEAR(numberAfter(admesh, "Volume   :"), tetrahedronVolume, 1e-5) << admesh;

        std::istringstream numpyStl(commandOutput(std::string(STLVIEW_PYTHON3) + " '" +
                                                  STLVIEW_STL_MEASURES + "' '" + path + "'"));
        int count = 0;
        double area = 0.0, volume = 0.0;
        // Expects three numbers in this order; empty output or an error text stops the test here.
        ASSERT_TRUE(numpyStl >> count >> area >> volume) << path;
        EXPECT_EQ(count, 4);
        EXPECT_NEAR(area, tetrahedronArea, 1e-4);
        EXPECT_NEAR(volume, tetrahedronVolume, 1e-4);
    }
}
#else
// Bears the name of the real test, so a run without the tools reports it as skipped instead of
// leaving it out.
TEST(StlWritingRoundTrip, IndependentToolsAgreeOnCountAreaAndVolume) {
    GTEST_SKIP() << "admesh or python3 with numpy-stl not found at configure time";
}
#endif

}  // namespace

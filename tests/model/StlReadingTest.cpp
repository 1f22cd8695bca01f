/*
 * Checks what StlModel::read and probeStlFile make of STL files: how the path is split, when a
 * read fails, whether the ASCII or the binary reader is chosen, and which triangles and normals
 * come out. The tests take their bytes from StlEncoder or from literal text, put them on disk with
 * fixtures::writeFile, read them into a model and compare its flattened vertex, normal and index
 * lists with expected ones. File names repeat from case to case, so each case finishes with its
 * file before the next one writes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <stlmesh/StlModel.h>

#include "ModelArrays.h"
#include "StlEncoder.h"
#include "StlFixtures.h"

using stlmesh::Float3;
using stlmesh::probeStlFile;
using stlmesh::StlFileFacts;
using stlmesh::StlModel;

namespace {

using inspection::indexList;
using inspection::normalList;
using inspection::sameFloat3s;
using inspection::vertexList;

// Six distinct positions, so a vertex list can be compared in file order. V1, V2 and V3 lie on one
// line, as do V4, V5 and V6, and their cross product is zero: a facet made of them needs a written
// normal if its normal is to be checked.
const Float3 V1{1, 2, 3}, V2{4, 5, 6}, V3{7, 8, 9}, V4{10, 11, 12}, V5{13, 14, 15}, V6{16, 17, 18};
// Only n1 is not of unit length; finding it unchanged after a read shows that written normals are
// not normalised.
const Float3 up{0, 0, 1}, down{0, 0, -1}, n1{1, 2, 3}, n2{0, 1, 0};
// A real triangle for the cases whose normal is computed. In the order O, Y, X the cross product
// of (0, 1, 0) and (1, 0, 0) is (0, 0, -1), which is down.
const Float3 O{0, 0, 0}, X{1, 0, 0}, Y{0, 1, 0};
// The facets share no corner and differ in their normals, so merged or swapped records show. As a
// binary file they take 80 + 4 + 2 * 50 = 184 bytes.
const std::vector<Facet> kTwoFacets = {{up, {V1, V2, V3}}, {n2, {V4, V5, V6}}};

// The read records the encoding it chose and the size, as the probe that
// reads no triangles finds them.
void expectFactsOf(const StlModel& model, const std::string& path, bool ascii, size_t size) {
    EXPECT_EQ(model.fileFacts().ascii, ascii);
    EXPECT_EQ(model.fileFacts().sizeBytes, size);
    // The probe opens the file again by its path, so the file must still hold the bytes the model
    // was read from.
    const StlFileFacts probed = probeStlFile(path);
    EXPECT_EQ(probed.ascii, ascii);
    EXPECT_EQ(probed.sizeBytes, size);
    // These last three facts have no expected value here; probe and read only have to agree on
    // them.
    EXPECT_EQ(probed.headerText, model.fileFacts().headerText);
    EXPECT_EQ(probed.claimedTriangles, model.fileFacts().claimedTriangles);
    EXPECT_EQ(probed.trailingBytes, model.fileFacts().trailingBytes);
}

TEST(StlRead, FailuresSetTheirMessageAndSplitThePathFirst) {
    // The test needs the path separator that TempDir ends with: a file name is appended directly,
    // and reading the directory itself must give an empty file name.
    const std::string directory = testing::TempDir();
    const std::string directoryNamedLikeAFile = directory + "directory.stl";
    // A directory that already exists is no error here, so the test can run repeatedly.
    std::filesystem::create_directories(directoryNamedLikeAFile);
    struct Case {
        const char* path;
        std::string message;
        std::string filePath;
        std::string fileName;
    };
    // The path is cut after its last slash or backslash, whichever comes later, so a/b\c/ leaves
    // an empty name. Two rows borrow c_str() from the strings above, which must outlive the table.
    // /dev/zero has no end, so a reader that accepted it would not come back.
    const Case cases[] = {
        {"models/part.stl", "Failed to open a STL file to read: models/part.stl", "models/",
         "part.stl"},
        {"C:\\models\\part.stl", "Failed to open a STL file to read: C:\\models\\part.stl",
         "C:\\models\\", "part.stl"},
        {"a\\b/c\\d.stl", "Failed to open a STL file to read: a\\b/c\\d.stl", "a\\b/c\\", "d.stl"},
        {"a/b\\c/", "Failed to open a STL file to read: a/b\\c/", "a/b\\c/", ""},
        {"part.stl", "Failed to open a STL file to read: part.stl", "", "part.stl"},
        {"", "Failed to open a STL file to read: ", "", ""},
        // Only regular files hold a model, though these open on POSIX.
        {directory.c_str(), "Failed to open a STL file to read: " + directory, directory, ""},
        {directoryNamedLikeAFile.c_str(),
         "Failed to open a STL file to read: " + directoryNamedLikeAFile, directory,
         "directory.stl"},
        {"/dev/zero", "Failed to open a STL file to read: /dev/zero", "/dev/", "zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        StlModel model;
        EXPECT_FALSE(model.read(c.path));
        EXPECT_EQ(model.getErrorMessage(), c.message);
        EXPECT_EQ(model.getFilePath(), c.filePath);
        EXPECT_EQ(model.getFileName(), c.fileName);
    }
}

TEST(StlRead, NullPathChangesNothingButTheMessage) {
    StlModel model;
    // Fills path and name first, so that the null read has something it could wrongly clear.
    EXPECT_FALSE(model.read("dir/name.stl"));
    EXPECT_FALSE(model.read(nullptr));
    EXPECT_EQ(model.getErrorMessage(), "File name is not defined.");
    EXPECT_EQ(model.getFilePath(), "dir/");
    EXPECT_EQ(model.getFileName(), "name.stl");
}

TEST(StlRead, FailedReadKeepsThePreviousMeshAndSuccessKeepsTheMessage) {
    StlModel model;
    const std::string path = fixtures::writeFile("two.stl", StlEncoder::binary(kTwoFacets));
    ASSERT_TRUE(model.read(path.c_str()));
    EXPECT_EQ(model.getErrorMessage(), "No Error.");
    // Kept to compare with the box after the failed read; the other expected values are known
    // constants.
    const std::string boxText = model.bounds().toText();

    // A failed read must neither clear nor partly replace the mesh, its bounds or its file facts.
    EXPECT_FALSE(model.read("missing/other.stl"));
    EXPECT_TRUE(sameFloat3s(vertexList(model), {V1, V2, V3, V4, V5, V6}));
    EXPECT_EQ(model.getFaceNormals().size(), 2u);
    // An interleaved vertex takes 24 bytes, the size of a position and a normal of three 4-byte
    // floats each.
    EXPECT_EQ(model.interleavedBytes(), 6u * 24);
    EXPECT_EQ(model.bounds().toText(), boxText);
    EXPECT_EQ(model.fileFacts().sizeBytes, 84u + 2 * 50);
    // The name follows the latest attempt, not the mesh still held, so after a failure it names a
    // file that was not loaded.
    EXPECT_EQ(model.getFileName(), "other.stl");

    ASSERT_TRUE(model.read(path.c_str()));
    // Success does not reset the message, so the text is no sign of failure; only the return value
    // of read is.
    EXPECT_EQ(model.getErrorMessage(), "Failed to open a STL file to read: missing/other.stl");
}

// Each text is shorter than 84 bytes, so the binary reader finds no count and
// gives an empty model, while the ASCII reader finds one triangle.
TEST(StlRead, TheFirstWordSolidInAnyCaseSelectsTheAsciiReader) {
    // Begins with a line break to end the line of the first word. At 46 bytes it leaves room for
    // the prefixes below the limit of 84.
    const std::string body = "\nfacet\nvertex 1 2 3\nvertex 4 5 6\nvertex 7 8 9\n";
    const std::string upperBody = "\nFACET\nVERTEX 1 2 3\nVERTEX 4 5 6\nVERTEX 7 8 9\n";
    struct Case {
        std::string bytes;
        uint32_t triangles;
        bool ascii;
    };
    // The first word also sets the keyword rule: lowercase solid before uppercase keywords still
    // selects the ASCII reader, which then finds no facet. White space and a UTF-8 byte order mark
    // before the word are skipped.
    const Case cases[] = {
        {"solid" + body, 1, true},
        {"Solid" + body, 1, true},
        {"SOLID" + upperBody, 1, true},
        {"solid" + upperBody, 0, true},  // a lowercase solid keeps lowercase keywords
        {" solid" + body, 1, true},
        {"\n\r\t solid" + body, 1, true},
        {"\xEF\xBB\xBFsolid" + body, 1, true},
        {"\xEF\xBB\xBF SoLiD" + upperBody, 1, true},
        {"SOLID FACETED" + upperBody, 1, true},  // the name line opens no facet
        {"soli", 0, false},
        {"", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        StlModel model;
        // Guards the premise of the table: in a longer file a count could be read, and the size
        // could then decide the encoding.
        ASSERT_LT(c.bytes.size(), 84u);
        const std::string path = fixtures::writeFile("detect.stl", c.bytes);
        EXPECT_TRUE(model.read(path.c_str()));
        EXPECT_EQ(model.triangleCount(), c.triangles);
        EXPECT_EQ(model.getFaceNormals().size(), c.triangles);
        // The flag is needed beside the triangle count, because either reader can give 0
        // triangles.
        expectFactsOf(model, path, c.ascii, c.bytes.size());
    }
}

// CAD exporters write "solid <name>" into binary headers; the size decides.
TEST(StlRead, ABinarySizedFileReadsAsBinaryWhateverItsHeaderSays) {
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t triangles;
    };
    // Two records call for 184 bytes. At 183 the size no longer fits the count, so the word solid
    // decides and the ASCII reader finds no facet.
    std::string cutShort = StlEncoder::binary(kTwoFacets, 2, 0, "solid but binary");
    cutShort.pop_back();
    // The last row has 84 bytes, which does fit a count of 0, yet it is expected to be text: a
    // match without records does not overrule the word solid.
    const Case cases[] = {
        {"solid header", StlEncoder::binary(kTwoFacets, 2, 0, "solid but binary"), 2},
        {"SOLID header", StlEncoder::binary(kTwoFacets, 2, 0, "SOLID part"), 2},
        {"solid header, a byte short: text", cutShort, 0},
        {"solid header, count 0: text", StlEncoder::binary({}, 0, 0, "solid empty"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StlModel model;
        const std::string path = fixtures::writeFile("solid.stl", c.bytes);
        EXPECT_TRUE(model.read(path.c_str()));
        EXPECT_EQ(model.triangleCount(), c.triangles);
        EXPECT_EQ(model.getFaceNormals().size(), c.triangles);
        // In this table 0 triangles goes with the ASCII reader and 2 with the binary one, so the
        // expected flag follows from the count.
        expectFactsOf(model, path, c.triangles == 0, c.bytes.size());
    }
    // The counts alone would also hold for records read from a wrong offset, so one file is read
    // again to compare its values.
    StlModel model;
    ASSERT_TRUE(model.read(fixtures::writeFile("solid.stl", cases[0].bytes).c_str()));
    EXPECT_TRUE(sameFloat3s(vertexList(model), {V1, V2, V3, V4, V5, V6}));
    EXPECT_TRUE(sameFloat3s(model.getFaceNormals(), {up, n2}));
}

// Exporters write 0 0 0 for "compute it"; a normal that is not finite says
// as little. Both take the right-hand normal of the facet's first three
// corners; real normals of any length stay as written.
TEST(StlRead, FacetNormalsWithoutDirectionTakeTheirCornersNormal) {
    // The edges (2, 0, 0) and (0, 2, 0) have the cross product (0, 0, 4), which becomes (0, 0, 1)
    // at unit length. With edges of length 2, a result left unnormalised shows.
    const Float3 P{0, 0, 0}, Q{2, 0, 0}, R{0, 2, 0};
    const Float3 computed{0, 0, 1}, flipped{0, 0, -1};
    struct Case {
        const char* name;
        Float3 normal;
        Float3 expected;
    };
    // One component that is not finite discards the whole normal. The last two rows must pass
    // unchanged: -5 is not brought to length 1, and a normal against the winding is not turned
    // round.
    const Case cases[] = {
        {"zero", {0, 0, 0}, computed},          {"negative zero", {-0.0f, 0, -0.0f}, computed},
        {"NaN", {NAN, 0, 1}, computed},         {"infinite", {0, INFINITY, 0}, computed},
        {"real, long", {0, 0, -5}, {0, 0, -5}}, {"real, opposite to the corners", flipped, flipped},
    };
    for (const Case& c : cases) {
        // Each row runs through both encodings, since the rule must not depend on the reader.
        for (bool binary : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (binary ? " binary" : " ascii"));
            const std::vector<Facet> facets = {{c.normal, {P, Q, R}}};
            StlModel model;
            ASSERT_TRUE(
                model.read(fixtures::writeFile("directed.stl", binary ? StlEncoder::binary(facets)
                                                                      : StlEncoder::ascii(facets))
                               .c_str()));
            EXPECT_TRUE(sameFloat3s(model.getFaceNormals(), {c.expected}));
            // The computed normal has to reach the vertices too, not only the list of face
            // normals.
            EXPECT_TRUE(sameFloat3s(normalList(model), {c.expected, c.expected, c.expected}));
        }
    }
}

// One ASCII text and the mesh expected from it. faceNormals has an entry per triangle, corners and
// cornerNormals one per stored vertex, so a fanned quad has two of the first and four of the
// others. The last two members have defaults, which lets plain rows stop early.
struct AsciiCase {
    const char* name;
    std::string text;
    std::vector<Float3> faceNormals;
    std::vector<Float3> corners;  // all positions distinct, so no corner merges
    std::vector<Float3> cornerNormals;
    // The triangles' corners where facets were fanned; else each corner once.
    std::vector<uint32_t> indices = {};
    // Facets with some vertices but not three: a quad or a pair of vertices gives 1, while a facet
    // line followed directly by endfacet gives 0.
    uint64_t malformedFacets = 0;
};

TEST(StlReadAscii, ParsesFacetAndVertexLines) {
    // A facet stays open until endfacet. A second facet line inside it opens nothing and its
    // normal is ignored, so without the first endfacet six vertices make one fan of 6 - 2 = 4
    // triangles, all with n1. On a line with both words vertex wins over endfacet, so the facet
    // stays open and takes the next vertex as its fourth corner. Vertex lines with fewer than
    // three numbers are skipped, not filled up with zeros.
    const std::vector<AsciiCase> cases = {
        {"a facet line without three numbers gives none: computed from the corners",
         "solid a\nfacet normal 1 2\nvertex 0 0 0\nvertex 0 1 0\nvertex 1 0 0\nendfacet\n",
         {down},
         {O, Y, X},
         {down, down, down}},
        {"second word of a facet line is not examined",
         "solid a\n facet whatever 1 2 3\n  vertex 1 2 3\n  vertex 4 5 6\n  vertex 7 8 9\n",
         {n1},
         {V1, V2, V3},
         {n1, n1, n1}},
        {"-0 gives +0, -0.0 gives -0",
         "solid a\nfacet normal -0 -0.0 1\nvertex -0.0 -0 1\nvertex 4 5 6\nvertex 7 8 9\n",
         {{0, -0.0f, 1}},
         {{-0.0f, 0, 1}, V2, V3},
         std::vector<Float3>(3, {0, -0.0f, 1})},
        {"vertex lines need three numbers, extra ones are ignored",
         "solid a\nfacet normal 1 2 3\nvertex 9 9\nvertex 1 2 3 4\nvertex 4 5 6\nvertex 7 8 9\n",
         {n1},
         {V1, V2, V3},
         {n1, n1, n1}},
        {"tabs separate fields like blanks",
         "solid a\n\tfacet\tnormal 1\t2 \t3\n\t\tvertex 1 2 3\nvertex\t4\t5\t6\n\tvertex 7 8 9\n",
         {n1},
         {V1, V2, V3},
         {n1, n1, n1}},
        {"a carriage return alone ends a line",
         "solid a\rfacet normal 1 2 3\rvertex 1 2 3\rvertex 4 5 6\r\rvertex 7 8 9\rendfacet\r",
         {n1},
         {V1, V2, V3},
         {n1, n1, n1}},
        {"CR, LF and CR LF mixed",
         "solid a\r\nfacet normal 1 2 3\rvertex 1 2 3\nvertex 4 5 6\r\nvertex 7 8 9\rendfacet",
         {n1},
         {V1, V2, V3},
         {n1, n1, n1}},
        {"a facet without corners leaves no normal",
         "solid a\nfacet normal 0 1 0\nendfacet\nfacet normal 1 2 3\nvertex 1 2 3\n"
         "vertex 4 5 6\nvertex 7 8 9\nendfacet\nfacet normal 0 1 0\nendfacet\nfacet normal 0 1 0\n",
         {n1},
         {V1, V2, V3},
         {n1, n1, n1}},
        {"uppercase keywords after an uppercase SOLID",
         "SOLID A\nFACET NORMAL 1 2 3\nVERTEX 1 2 3\nVertex 4 5 6\nvertex 7 8 9\nENDFACET\n",
         {n1},
         {V1, V2, V3},
         {n1, n1, n1}},
        {"a non-numeric coordinate reads as 0",
         "solid a\nfacet normal x 2 3\nvertex abc 2 3\nvertex 4 5 6\nvertex 7 8 9\n",
         {{0, 2, 3}},
         {{0, 2, 3}, V2, V3},
         std::vector<Float3>(3, {0, 2, 3})},
        {"a quad facet is a fan of two triangles and the next facet keeps its corners",
         "solid a\nfacet normal 1 2 3\nvertex 1 2 3\nvertex 4 5 6\nvertex 7 8 9\nvertex 10 11 12\n"
         "endfacet\nfacet normal 0 1 0\nvertex 13 14 15\nvertex 16 17 18\nvertex 0 0 0\n"
         "endfacet\n",
         {n1, n1, n2},
         {V1, V2, V3, V4, V5, V6, O},
         {n1, n1, n1, n1, n2, n2, n2},
         {0, 1, 2, 0, 2, 3, 4, 5, 6},
         1},
        {"a facet of two vertices is dropped and the next facet keeps its corners",
         "solid a\nfacet normal 0 1 0\nvertex 10 11 12\nvertex 13 14 15\nendfacet\n"
         "facet normal 1 2 3\nvertex 1 2 3\nvertex 4 5 6\nvertex 7 8 9\nendfacet\n",
         {n1},
         {V1, V2, V3},
         {n1, n1, n1},
         {},
         1},
        {"a missing endfacet makes one facet of both, fanned",
         "solid a\nfacet normal 1 2 3\nvertex 1 2 3\nvertex 4 5 6\nvertex 7 8 9\n"
         "facet normal 0 1 0\nvertex 10 11 12\nvertex 13 14 15\nvertex 16 17 18\nendfacet\n",
         {n1, n1, n1, n1},
         {V1, V2, V3, V4, V5, V6},
         std::vector<Float3>(6, n1),
         {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5},
         1},
        {"keywords are lower case",
         "solid a\nFACET NORMAL 1 2 3\nVERTEX 1 2 3\nVERTEX 4 5 6\nVERTEX 7 8 9\nENDFACET\n",
         {},
         {},
         {}},
        {"CR LF line ends",
         "solid a\r\nfacet normal 1 2 3\r\nvertex 1 2 3\r\nvertex 4 5 6\r\nvertex 7 8 9\r\n"
         "endfacet\r\nfacet normal 0 1 0\r\nvertex 10 11 12\r\nvertex 13 14 15\r\n"
         "vertex 16 17 18\r\nendfacet\r\n",
         {n1, n2},
         {V1, V2, V3, V4, V5, V6},
         {n1, n1, n1, n2, n2, n2}},
        {"a last line without line feed is read",
         "solid a\nfacet normal 1 2 3\nvertex 1 2 3\nvertex 4 5 6\nvertex 7 8 9",
         {n1},
         {V1, V2, V3},
         {n1, n1, n1}},
        {"a line with vertex and endfacet is a vertex line",
         "solid a\nfacet normal 1 2 3\nvertex 1 2 3\nvertex 4 5 6\nvertex 7 8 9 endfacet\n"
         "vertex 10 11 12\nendfacet\n",
         {n1, n1},
         {V1, V2, V3, V4},
         {n1, n1, n1, n1},
         {0, 1, 2, 0, 2, 3},
         1},
        {"facet inside a body opens nothing",
         "solid a\nfacet normal 1 2 3\nvertex 1 2 3\nfacet normal 0 1 0\nvertex 4 5 6\n"
         "vertex 7 8 9\nendfacet\n",
         {n1},
         {V1, V2, V3},
         {n1, n1, n1}},
        {"a name line containing facet opens one, without a normal",
         "solid facetted\nvertex 0 0 0\nvertex 0 1 0\nvertex 1 0 0\nendfacet\n",
         {down},
         {O, Y, X},
         {down, down, down}},
        {"vertex lines outside a facet are skipped",
         "solid a\nvertex 1 2 3\nendsolid\n",
         {},
         {},
         {}},
    };
    for (const AsciiCase& c : cases) {
        SCOPED_TRACE(c.name);
        StlModel model;
        // The read succeeds even for rows that give no triangle; malformed text is skipped or
        // counted, not reported as an error.
        EXPECT_TRUE(model.read(fixtures::writeFile("ascii.stl", c.text).c_str()));
        EXPECT_TRUE(sameFloat3s(model.getFaceNormals(), c.faceNormals));
        EXPECT_TRUE(sameFloat3s(vertexList(model), c.corners));
        EXPECT_TRUE(sameFloat3s(normalList(model), c.cornerNormals));
        std::vector<uint32_t> indices = c.indices;
        // An empty list stands for 0, 1, 2 and so on, one index per corner. Rows without corners
        // keep it empty.
        if (indices.empty()) {
            for (uint32_t k = 0; k < c.corners.size(); ++k) indices.push_back(k);
        }
        EXPECT_EQ(indexList(model), indices);
        EXPECT_EQ(model.fileFacts().malformedFacets, c.malformedFacets);
        EXPECT_TRUE(inspection::meshInvariantsHold(model));
    }
}

TEST(StlReadAscii, ParseFloatIsAtofNarrowedWithPositiveZeroForZeroTokens) {
    struct Case {
        std::string token;
        float value;
    };
    // -0 gives +0, while -0.0 and -0e0 keep their sign. Narrowing from double to float explains
    // the large and small rows: 1e39 is beyond the float range and becomes infinity, 1e-46 is less
    // than half the smallest subnormal and becomes 0, and 16777217, which is 2^24 + 1, lies
    // halfway between two floats and goes to the even one.
    const Case cases[] = {
        {"0", 0.0f},
        {"-0", 0.0f},
        {"-0.0", -0.0f},
        {"-0e0", -0.0f},
        {"+0", 0.0f},
        {"1.5", 1.5f},
        {"  2.5", 2.5f},
        {"3abc", 3.0f},
        {"abc", 0.0f},
        {"", 0.0f},
        {"2.5\r", 2.5f},
        {"0.1", float(0.1)},
        {"1e39", INFINITY},
        {"-1e39", -INFINITY},
        {"3.4028235e38", FLT_MAX},
        {"1e-46", 0.0f},
        {"16777217", 16777216.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("token: \"" + c.token + "\"");
        EXPECT_TRUE(inspection::sameFloat(StlModel::parseFloat(c.token), c.value))
            << StlModel::parseFloat(c.token);
    }
    // NaN does not compare equal even to itself, so it is checked apart from the table.
    EXPECT_TRUE(std::isnan(StlModel::parseFloat("nan")));
}

// recordsKept is the number of leading facets of kTwoFacets that must survive; the test builds the
// expected mesh from it.
struct BinaryCase {
    const char* name;
    std::string bytes;
    size_t recordsKept;
};

TEST(StlReadBinary, KeepsTheWholeRecordsThatAreThere) {
    const std::string wellFormed = StlEncoder::binary(kTwoFacets);
    // Bytes 80 to 83 of this text are the letters orma, which as a little-endian count claim over
    // 1.6 billion records. The 410 bytes do not match that, so the size cannot make the file
    // binary.
    std::string textAsBinary =
        "Solid text that went to the binary reader, long enough to hold a count";
    while (textAsBinary.size() < 400) textAsBinary += "\n  facet normal 0 0 1 vertex 1 2 3";
    // The smaller of the claimed and the present records is kept: a count of 1000 gives 2, a count
    // of 1 gives 1. A count with the top bit set, negative as a signed 32-bit number, gives none,
    // although 0x7FFFFFFF still gives both.
    const BinaryCase cases[] = {
        {"well formed", wellFormed, 2},
        {"count 0", StlEncoder::binary(kTwoFacets, 0), 0},
        {"count with the top bit set", StlEncoder::binary(kTwoFacets, 0x80000000u), 0},
        {"count of all ones", StlEncoder::binary(kTwoFacets, 0xFFFFFFFFu), 0},
        {"count smaller than the records", StlEncoder::binary(kTwoFacets, 1), 1},
        {"count larger than the records", StlEncoder::binary(kTwoFacets, 1000), 2},
        {"largest count", StlEncoder::binary(kTwoFacets, 0x7FFFFFFFu), 2},
        {"text with a large count", textAsBinary, 0},
    };
    for (const BinaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        StlModel model;
        EXPECT_TRUE(model.read(fixtures::writeFile("binary.stl", c.bytes).c_str()));
        EXPECT_TRUE(inspection::meshInvariantsHold(model));
        if (c.bytes == textAsBinary) {
            // Its first word makes it ASCII: no more triangles than lines.
            EXPECT_LE(model.triangleCount(),
                      size_t(std::count(c.bytes.begin(), c.bytes.end(), '\n')));
            continue;
        }
        std::vector<Float3> faceNormals, corners, cornerNormals;
        // Expands the kept facets to one normal per face and three corners each. Nothing merges,
        // because the two facets have no position in common.
        for (size_t k = 0; k < c.recordsKept; ++k) {
            faceNormals.push_back(kTwoFacets[k].normal);
            for (const Float3& corner : kTwoFacets[k].corners) {
                corners.push_back(corner);
                cornerNormals.push_back(kTwoFacets[k].normal);
            }
        }
        EXPECT_TRUE(sameFloat3s(model.getFaceNormals(), faceNormals));
        EXPECT_TRUE(sameFloat3s(vertexList(model), corners));
        EXPECT_TRUE(sameFloat3s(normalList(model), cornerNormals));
        EXPECT_EQ(model.indexCount(), 3 * c.recordsKept);
    }
}

// A record counts only when all its 50 bytes are there, the attribute
// included; a file too short for the count reads as an empty model.
TEST(StlReadBinary, EveryTruncatedPrefixKeepsItsWholeRecords) {
    const std::string wellFormed = StlEncoder::binary(kTwoFacets);
    for (size_t length = 0; length <= wellFormed.size(); ++length) {
        SCOPED_TRACE(length);
        StlModel model;
        const std::string path = fixtures::writeFile("prefix.stl", wellFormed.substr(0, length));
        EXPECT_TRUE(model.read(path.c_str()));
        // The test for 84 comes first because the subtraction is unsigned and would wrap round.
        // Length 133 gives 49 / 50 = 0 records, 134 gives 1 and 184 gives 2.
        const size_t records = length < 84 ? 0 : (length - 84) / 50;
        EXPECT_EQ(model.getFaceNormals().size(), records);
        EXPECT_EQ(model.indexCount(), 3 * records);
        EXPECT_TRUE(inspection::meshInvariantsHold(model));
    }
}

TEST(StlReadAscii, EveryTruncatedPrefixReadsAndKeepsTheInvariants) {
    const std::string text = StlEncoder::ascii(kTwoFacets);
    // Starts at 5, the length of the word solid; anything shorter goes to the binary reader, as
    // soli does above.
    for (size_t length = 5; length <= text.size(); ++length) {
        SCOPED_TRACE(length);
        StlModel model;
        const std::string path = fixtures::writeFile("prefix.stl", text.substr(0, length));
        EXPECT_TRUE(model.read(path.c_str()));
        // Only upper limits hold here: a cut inside a last number, say 18 down to 1, still leaves
        // a readable vertex line with another value.
        EXPECT_LE(model.indexCount(), 6u);
        EXPECT_LE(model.getFaceNormals().size(), 2u);
        EXPECT_TRUE(inspection::meshInvariantsHold(model));
    }
}

TEST(StlReadBinary, AttributeBytesHaveNoEffect) {
    StlModel plain, marked;
    ASSERT_TRUE(
        plain.read(fixtures::writeFile("plain.stl", StlEncoder::binary(kTwoFacets)).c_str()));
    // The count of 2 is the true one, so the two files differ only in their attribute bytes.
    const std::string markedBytes = StlEncoder::binary(kTwoFacets, 2, 0xFFFF);
    ASSERT_TRUE(marked.read(fixtures::writeFile("marked.stl", markedBytes).c_str()));
    EXPECT_TRUE(sameFloat3s(vertexList(marked), vertexList(plain)));
    EXPECT_TRUE(sameFloat3s(normalList(marked), normalList(plain)));
    EXPECT_EQ(indexList(marked), indexList(plain));
}

TEST(StlReadBinary, WeldsSharedCornersOfEqualNormals) {
    const Float3 P{0, 0, 0}, Q{1, 0, 0}, R{1, 1, 0}, S{0, 1, 0};
    StlModel model;
    const std::string bytes = StlEncoder::binary({{up, {P, Q, R}}, {up, {P, R, S}}});
    ASSERT_TRUE(model.read(fixtures::writeFile("quad.stl", bytes).c_str()));
    // Six corners become four vertices, since P and R return in the second triangle with the same
    // position and normal. Vertices are numbered as they first appear, so S gets index 3.
    EXPECT_TRUE(sameFloat3s(vertexList(model), {P, Q, R, S}));
    EXPECT_EQ(indexList(model), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(model.bounds().toText(), "(0.000, 0.000, 0.000) - (1.000, 1.000, 0.000)");
}

}  // namespace

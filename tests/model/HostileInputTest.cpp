// Files broken in the ways real and malicious files are, each written by the
// test: every read ends, returns what the format rules give, and never reads
// or allocates beyond what the file holds (the sanitizer build runs these
// too, and CTest's timeout would catch a hang).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <stlmesh/MeshRepair.h>
#include <stlmesh/StlModel.h>

#include "MeshGenerator.h"
#include "StlEncoder.h"
#include "StlFixtures.h"

using stlmesh::MeshRepairReport;
using stlmesh::RepairedMesh;
using stlmesh::repairMesh;
using stlmesh::saveStlFacets;
using stlmesh::StlModel;

namespace {

using namespace std::string_literals;

// Wound counter-clockwise seen from +z, so the stored normal agrees with the corners. The facet
// below shares two of these corner positions but has another normal.
const Facet kFacet{{0, 0, 1}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}};
const Facet kOtherFacet{{0, 1, 0}, {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}};

// The count in the header is independent of the records that follow, so a row can claim more or
// fewer than the file holds; the file is 84 + 50 * records bytes long.
std::string withCount(uint32_t count, int records) {
    return StlEncoder::binary(std::vector<Facet>(size_t(records), kFacet), count);
}

std::string cut(std::string bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

// One file and what its read must give. Each triangle that is kept adds one face normal and three
// indices.
struct HostileCase {
    const char* name;
    std::string bytes;
    size_t faceNormals;
    size_t indices;
    // Rows that leave this out expect no malformed facet.
    uint64_t malformedFacets = 0;  // of other than three corners
};

std::vector<HostileCase> hostileCases() {
    // The first row keeps 84 + 100 + 31 bytes: two whole records count and the 31 bytes of the
    // third are dropped, giving 2 normals and 6 indices. In "missing endfacet" the second facet
    // line does not close the first, so six corners gather in one malformed facet and make 6 - 2 =
    // 4 triangles, 12 indices. A facet with fewer than three corners makes none but still counts
    // as malformed. The s suffix on the last row keeps the text after its first NUL.
    return {
        {"truncated inside a record", cut(withCount(3, 3), 84 + 50 * 2 + 31), 2, 6},
        {"count larger than the file", withCount(0x7FFFFFFF, 1), 1, 3},
        {"count of 0 followed by records", withCount(0, 2), 0, 0},
        {"fewer than 84 bytes", cut(withCount(1, 1), 83), 0, 0},
        {"empty file", "", 0, 0},
        {"solid at the start of a binary header",
         StlEncoder::binary({kFacet, kOtherFacet}, 2, 0, "solid exported as binary"), 2, 6},
        {"10 MB line without a line feed", "solid " + std::string(10 << 20, 'x'), 0, 0},
        {"40 MB of NUL bytes after solid", "solid" + std::string(40 << 20, '\0'), 0, 0},
        {"keywords inside a 40 MB line",
         "solid\nfacet normal 1 2 3 " + std::string(40 << 20, 'x') + "vertex\nvertex 1 2 3\n" +
             std::string(40 << 20, 'y') + "endfacet\nvertex 1 2 3\n",
         0, 0, 1},
        {"fields separated by tabs",
         "solid\nfacet\tnormal\t1\t2\t3\nvertex\t1\t2\t3\nvertex 1 2 3\nendfacet\n", 0, 0, 1},
        {"lone carriage returns", StlEncoder::ascii(MeshGenerator::torus(3, 3), "%.9g", "\r"), 18,
         54},
        {"byte-order mark and uppercase",
         "\xEF\xBB\xBF\r\n SOLID X\nFACET NORMAL 0 0 1\nVERTEX 1 2 3\nVERTEX 1 2 4\n", 0, 0, 1},
        {"missing endfacet",
         "solid\nfacet normal 1 0 0\nvertex 1 2 3\nvertex 1 2 3\nvertex 4 5 6\n"
         "facet normal 0 1 0\nvertex 7 8 9\nvertex 1 2 3\nvertex 4 5 6\nendfacet\n",
         4, 12, 1},
        {"NUL bytes inside lines", "solid\nfacet normal 0 0 1\nver\0tex 1 2 3\nvertex 1 2\0 3 4\n"s,
         0, 0, 1},
    };
}

TEST(HostileInput, EveryBrokenFileReadsToTheResultTheFormatRulesGive) {
    for (const HostileCase& hostile : hostileCases()) {
        const std::string path = fixtures::writeFile("hostile.stl", hostile.bytes);
        StlModel model;
        // Even an empty file is a successful read, of a mesh without triangles.
        EXPECT_TRUE(model.read(path.c_str())) << hostile.name;
        EXPECT_EQ(model.getFaceNormals().size(), hostile.faceNormals) << hostile.name;
        EXPECT_EQ(model.indexCount(), hostile.indices) << hostile.name;
        EXPECT_EQ(model.fileFacts().malformedFacets, hostile.malformedFacets) << hostile.name;
        EXPECT_EQ(model.getErrorMessage(), "No Error.") << hostile.name;
        // Positions and normals share one index list, so their counts must match, also when both
        // are 0.
        EXPECT_EQ(model.vertexCount(), model.normalCount()) << hostile.name;
    }
}

TEST(HostileInput, EveryBrokenFileThatReadsAlsoRepairs) {
    for (const HostileCase& hostile : hostileCases()) {
        StlModel model;
        ASSERT_TRUE(model.read(fixtures::writeFile("hostile-repair.stl", hostile.bytes).c_str()));
        RepairedMesh mesh;
        MeshRepairReport report;
        // Rows that read to no triangles go through here too: an empty mesh must repair and save
        // without an error.
        ASSERT_TRUE(repairMesh(model, {}, mesh, report)) << hostile.name;
        // ASSERT rather than EXPECT, so that a mesh with an index past its positions is never
        // passed on to the save.
        for (uint32_t index : mesh.indices) ASSERT_LT(index, mesh.positions.size()) << hostile.name;
        const std::string out = testing::TempDir() + "hostile-repaired.stl";
        std::string errorText;
        EXPECT_TRUE(saveStlFacets(out.c_str(), mesh.facetArrays(), {}, errorText)) << hostile.name;
    }
}

TEST(HostileInput, HugeNumberTokenReadsAsInfinity) {
    const std::string path = fixtures::writeFile(
        "huge_token.stl", "solid\nfacet normal 0 0 1\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 2 " +
                              std::string(10 << 20, '7'));
    // The last line has neither a line feed nor an endfacet after it, yet its corner must complete
    // the triangle.
    StlModel model;
    ASSERT_TRUE(model.read(path.c_str()));
    ASSERT_EQ(model.vertexCount(), 3u);
    // Element 8 is z of the third vertex, 2 * 3 + 2; the ASSERT on the count makes sure it exists.
    EXPECT_EQ(model.vertexData()[8], INFINITY);
}

// Every corner hashes alike: the weld's tables must grow with the distinct
// keys, not with the corners, and still give one vertex.
TEST(HostileInput, FileOfIdenticalRecordsWeldsIntoOneVertex) {
    const uint32_t records = 200000;
    // Only the header is written here; the resize appends the records as zero bytes, normals
    // included.
    std::string bytes = withCount(records, 0);
    bytes.resize(84 + 50 * size_t(records), '\0');
    StlModel model;
    ASSERT_TRUE(model.read(fixtures::writeFile("zeros.stl", bytes).c_str()));
    // Triangles without area are kept: 200000 records give 600000 indices.
    EXPECT_EQ(model.indexCount(), 3 * records);
    EXPECT_EQ(model.vertexCount(), 1u);
}

TEST(HostileInput, PathsWithSpacesAndNonAsciiCharactersRead) {
    // A hex escape runs on through every hex digit after it; t and l are none, so they end the
    // escapes here and in the file name below.
    const std::string directory =
        testing::TempDir() + "hostile dir \xC3\xA9t\xC3\xA9 \xE6\xA8\xA1/";
    std::filesystem::create_directories(std::filesystem::u8path(directory));
    const std::string path = directory + "mod\xC3\xA8le \xC3\xBC.stl";
    StlEncoder::writeFile(path, StlEncoder::binary({kFacet, kOtherFacet}));
    StlModel model;
    ASSERT_TRUE(model.read(path.c_str()));
    EXPECT_EQ(model.indexCount(), 6u);
    // The directory comes back with its trailing slash.
    EXPECT_EQ(model.getFilePath(), directory);
    EXPECT_EQ(model.getFileName(), "mod\xC3\xA8le \xC3\xBC.stl");
}

TEST(HostileInput, PathThatIsNotUtf8FailsToOpen) {
    // The byte FF occurs nowhere in UTF-8, and C3 needs a continuation byte where the dot stands.
    // No file is created under this name.
    const std::string path = testing::TempDir() + "not utf-8 \xFF\xC3.stl";
    StlModel model;
    EXPECT_FALSE(model.read(path.c_str()));
    // The message repeats the path byte for byte, invalid bytes included.
    EXPECT_EQ(model.getErrorMessage(), "Failed to open a STL file to read: " + path);
}

}  // namespace

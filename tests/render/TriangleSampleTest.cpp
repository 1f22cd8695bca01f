// Samples of large files: which records are read, and that a file's claims
// never decide how much is read or kept.
#include <gtest/gtest.h>

#include "StlFixtures.h"
#include "StlModel.h"
#include "TriangleSample.h"

namespace {

using fixtures::Facet;

// Triangle k lies at x = k, so each drawn triangle names its record.
std::vector<Facet> numberedFacets(uint32_t count) {
    std::vector<Facet> facets;
    for (uint32_t k = 0; k < count; ++k) {
        const float x = float(k);
        facets.push_back({{0, 0, 1}, {{x, 0, 0}, {x, 1, 0}, {x, 0, 1}}});
    }
    return facets;
}

std::vector<uint32_t> recordsIn(const StlModel& model) {
    std::vector<uint32_t> records;
    for (uint32_t t = 0; t < model.triangleCount(); ++t)
        records.push_back(uint32_t(model.vertexData()[9 * t]));
    return records;
}

std::vector<uint32_t> sample(const std::string& path, uint32_t maxTriangles) {
    StlModel model;
    std::string error;
    EXPECT_TRUE(readTriangleSample(path, maxTriangles, model, error)) << error;
    EXPECT_EQ(model.vertexCount(), 3 * model.triangleCount());
    return recordsIn(model);
}

TEST(TriangleSample, BinaryRecordsAreSpreadEvenlyByStride) {
    struct StrideCase {
        uint32_t records;
        uint32_t maxTriangles;
        std::vector<uint32_t> expected;
    };
    // Near records are read in runs, far ones one by one: both pick the same.
    const StrideCase cases[] = {
        {10, 20, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {10, 4, {0, 2, 5, 7}},
        {1000, 5, {0, 200, 400, 600, 800}},
        {30000, 3, {0, 10000, 20000}},
    };
    for (const StrideCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.records << " records, " << c.maxTriangles);
        const std::string path =
            fixtures::writeFile("n" + std::to_string(c.records) + ".stl",
                                fixtures::binaryStl(numberedFacets(c.records)));
        EXPECT_EQ(sample(path, c.maxTriangles), c.expected);
    }
}

TEST(TriangleSample, BinaryCountNeverExceedsTheRecordsPresent) {
    // Claims four billion triangles, holds three, the last one cut short.
    std::string bytes = fixtures::binaryStl(numberedFacets(4), 0xFFFFFFFFu);
    bytes.resize(bytes.size() - 20);
    const std::string path = fixtures::writeFile("liar.stl", bytes);
    EXPECT_EQ(sample(path, 1000000), (std::vector<uint32_t>{0, 1, 2}));

    // Holds more than it claims: only the claimed ones count.
    const std::string fewer =
        fixtures::writeFile("fewer.stl", fixtures::binaryStl(numberedFacets(5), 2));
    EXPECT_EQ(sample(fewer, 10), (std::vector<uint32_t>{0, 1}));

    const std::string header = fixtures::writeFile("header.stl", std::string(60, 'x'));
    EXPECT_TRUE(sample(header, 10).empty());
}

TEST(TriangleSample, AsciiReadsABoundedPrefix) {
    const std::string text = fixtures::asciiStl(numberedFacets(50));
    const std::string path = fixtures::writeFile("text.stl", text);
    EXPECT_EQ(sample(path, 3), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(sample(path, 100).size(), 50u);

    // A facet with a missing corner is dropped; its neighbours stay.
    const std::string broken =
        "solid s\nfacet normal 0 0 1\nouter loop\nvertex 7 0 0\nvertex 7 1 0\nendloop\n"
        "endfacet\nfacet normal 0 0 1\nouter loop\nvertex 8 0 0\nvertex 8 1 0\nvertex 8 0 1\n"
        "endloop\nendfacet\nendsolid s\n";
    EXPECT_EQ(sample(fixtures::writeFile("broken.stl", broken), 10), (std::vector<uint32_t>{8}));
}

TEST(TriangleSample, AMissingFileFailsWithTheSystemsReason) {
    StlModel model;
    std::string error;
    EXPECT_FALSE(readTriangleSample(testing::TempDir() + "no-such.stl", 10, model, error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

}  // namespace

// Samples of large files: which records are read, and that a file's claims
// never decide how much is read or kept.
#include <gtest/gtest.h>

#include "StlEncoder.h"
#include "StlFixtures.h"
#include "TriangleSample.h"

namespace {

// Triangle k lies at x = k, so each drawn triangle names its record.
std::vector<Facet> numberedFacets(uint32_t count) {
    std::vector<Facet> facets;
    for (uint32_t k = 0; k < count; ++k) {
        const float x = float(k);
        facets.push_back({{0, 0, 1}, {{x, 0, 0}, {x, 1, 0}, {x, 0, 1}}});
    }
    return facets;
}

struct Sampled {
    std::vector<uint32_t> records;  // in the order drawn
    bool complete;
};

Sampled sample(const std::string& path, uint32_t maxTriangles) {
    TriangleSample sample;
    std::string error;
    EXPECT_TRUE(readTriangleSample(path, maxTriangles, sample, error)) << error;
    EXPECT_EQ(sample.interleaved.size(), 18 * size_t(sample.triangleCount()));
    Sampled sampled{{}, sample.complete};
    for (uint32_t t = 0; t < sample.triangleCount(); ++t) {
        EXPECT_EQ(sample.indices[3 * t], 3 * t);
        sampled.records.push_back(uint32_t(sample.interleaved[18 * t]));
    }
    if (!sampled.records.empty()) {
        EXPECT_EQ(sample.box.minX, float(sampled.records.front()));
        EXPECT_EQ(sample.box.maxX, float(sampled.records.back()));
        EXPECT_EQ(sample.box.maxY, 1.0f);
    }
    return sampled;
}

using Records = std::vector<uint32_t>;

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
        const std::string path = fixtures::writeFile("n" + std::to_string(c.records) + ".stl",
                                                     StlEncoder::binary(numberedFacets(c.records)));
        const Sampled sampled = sample(path, c.maxTriangles);
        EXPECT_EQ(sampled.records, c.expected);
        EXPECT_EQ(sampled.complete, c.records <= c.maxTriangles);
    }
}

TEST(TriangleSample, BinaryCountNeverExceedsTheRecordsPresent) {
    // Claims four billion triangles, holds three, the last one cut short.
    std::string bytes = StlEncoder::binary(numberedFacets(4), 0xFFFFFFFFu);
    bytes.resize(bytes.size() - 20);
    const std::string path = fixtures::writeFile("liar.stl", bytes);
    EXPECT_EQ(sample(path, 1000000).records, (Records{0, 1, 2}));

    // Holds more than it claims: only the claimed ones count.
    const std::string fewer =
        fixtures::writeFile("fewer.stl", StlEncoder::binary(numberedFacets(5), 2));
    EXPECT_EQ(sample(fewer, 10).records, (Records{0, 1}));

    const std::string header = fixtures::writeFile("header.stl", std::string(60, 'x'));
    EXPECT_TRUE(sample(header, 10).records.empty());
}

TEST(TriangleSample, AsciiReadsABoundedPrefix) {
    const std::string text = StlEncoder::ascii(numberedFacets(50));
    const std::string path = fixtures::writeFile("text.stl", text);
    const Sampled prefix = sample(path, 3);
    EXPECT_EQ(prefix.records, (Records{0, 1, 2}));
    EXPECT_FALSE(prefix.complete);
    const Sampled whole = sample(path, 100);
    EXPECT_EQ(whole.records.size(), 50u);
    EXPECT_TRUE(whole.complete);

    // A facet with a missing corner is dropped; its neighbours stay.
    const std::string broken =
        "solid s\nfacet normal 0 0 1\nouter loop\nvertex 7 0 0\nvertex 7 1 0\nendloop\n"
        "endfacet\nfacet normal 0 0 1\nouter loop\nvertex 8 0 0\nvertex 8 1 0\nvertex 8 0 1\n"
        "endloop\nendfacet\nendsolid s\n";
    EXPECT_EQ(sample(fixtures::writeFile("broken.stl", broken), 10).records, (Records{8}));
}

TEST(TriangleSample, AMissingFileFailsWithTheSystemsReason) {
    TriangleSample sampled;
    std::string error;
    EXPECT_FALSE(readTriangleSample(testing::TempDir() + "no-such.stl", 10, sampled, error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

}  // namespace

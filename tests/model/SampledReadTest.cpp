// Samples of files too large to read whole: a file that fits the sample reads
// exactly as the whole read, and a larger one gives the whole read's
// triangles from all over the file, mends included.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <stlmesh/StlModel.h>

#include "ModelComparison.h"
#include "StlCorpus.h"
#include "StlEncoder.h"
#include "StlFixtures.h"

using stlmesh::Float3;
using stlmesh::StlModel;

namespace {

// Triangle k lies at x = k, so each triangle names its facet in the file.
std::vector<Facet> numberedFacets(uint32_t count, const Float3& normal = {0, 0, 1}) {
    std::vector<Facet> facets;
    for (uint32_t k = 0; k < count; ++k) {
        const float x = float(k);
        facets.push_back({normal, {{x, 0, 0}, {x, 1, 0}, {x, 0, 1}}});
    }
    return facets;
}

// A triangle as drawn: the bits of its corners' positions and normals.
using Triangle = std::vector<uint32_t>;

Triangle triangleOf(const StlModel& model, uint32_t t) {
    Triangle bits(18);
    for (uint32_t corner = 0; corner < 3; ++corner) {
        const size_t vertex = model.indexData()[3 * t + corner];
        std::memcpy(&bits[6 * corner], model.vertexData() + 3 * vertex, 12);
        std::memcpy(&bits[6 * corner + 3], model.normalData() + 3 * vertex, 12);
    }
    return bits;
}

uint32_t facetNumberOf(const StlModel& model, uint32_t t) {
    return uint32_t(model.vertexData()[3 * size_t(model.indexData()[3 * t])]);
}

// Reads the file whole and as a sample of maxTriangles; every sampled
// triangle must be the whole read's triangle of the facet it names, in file
// order. Returns the facet numbers sampled.
std::vector<uint32_t> sampledFacets(const std::string& path, uint32_t maxTriangles,
                                    double& spread) {
    StlModel whole, sample;
    EXPECT_TRUE(whole.read(path.c_str())) << whole.getErrorMessage();
    EXPECT_TRUE(sample.readSample(path.c_str(), maxTriangles, spread)) << sample.getErrorMessage();
    std::vector<uint32_t> facets;
    for (uint32_t t = 0; t < sample.triangleCount(); ++t) {
        const uint32_t facet = facetNumberOf(sample, t);
        EXPECT_TRUE(facets.empty() || facet > facets.back()) << "out of order at " << t;
        EXPECT_LT(facet, whole.triangleCount());
        if (facet < whole.triangleCount()) {
            EXPECT_EQ(triangleOf(sample, t), triangleOf(whole, facet)) << "facet " << facet;
        }
        facets.push_back(facet);
    }
    return facets;
}

TEST(SampledRead, AFileThatFitsTheSampleReadsExactlyAsTheWholeRead) {
    std::vector<CorpusFile> corpus = generatedCorpus();
    for (std::vector<CorpusFile> more : {fixtureCorpus(), mendedCorpus()})
        corpus.insert(corpus.end(), more.begin(), more.end());
    for (const CorpusFile& file : corpus) {
        const std::string path = fixtures::writeFile(file.name + ".stl", file.bytes);
        StlModel whole;
        ASSERT_TRUE(whole.read(path.c_str())) << file.name;
        // Just enough triangles, and many more.
        for (uint32_t maxTriangles : {std::max(whole.triangleCount(), 1u), 1000000u}) {
            StlModel sample;
            double spread = 0.0;
            ASSERT_TRUE(sample.readSample(path.c_str(), maxTriangles, spread)) << file.name;
            EXPECT_EQ(ModelComparison::firstDifference(sample, whole), "")
                << file.name << " sampled for " << maxTriangles;
            EXPECT_EQ(spread, 1.0) << file.name;
        }
    }
}

// Near records are read in runs, far ones one by one: both pick the same.
TEST(SampledRead, BinaryRecordsAreSpreadEvenlyByStride) {
    struct StrideCase {
        uint32_t records;
        uint32_t maxTriangles;
        std::vector<uint32_t> expected;
    };
    const StrideCase cases[] = {
        {10, 4, {0, 2, 5, 7}},
        {1000, 5, {0, 200, 400, 600, 800}},
        {30000, 3, {0, 10000, 20000}},
    };
    for (const StrideCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.records << " records, " << c.maxTriangles);
        const std::string path = fixtures::writeFile("n" + std::to_string(c.records) + ".stl",
                                                     StlEncoder::binary(numberedFacets(c.records)));
        double spread = 0.0;
        EXPECT_EQ(sampledFacets(path, c.maxTriangles, spread), c.expected);
        EXPECT_DOUBLE_EQ(spread, double(c.records) / c.maxTriangles);
    }
}

// The header says "solid" and every normal is to be computed: the sample is
// read as binary and mended as the whole read is.
TEST(SampledRead, BinarySamplesKeepTheMendsAndNeverTrustTheCount) {
    const std::string mended = fixtures::writeFile(
        "mended.stl", StlEncoder::binary(numberedFacets(40, {0, 0, 0}), 40, 0, "solid part"));
    double spread = 0.0;
    EXPECT_EQ(sampledFacets(mended, 4, spread), (std::vector<uint32_t>{0, 10, 20, 30}));

    // Claims two billion triangles, holds three, the last one cut short.
    std::string bytes = StlEncoder::binary(numberedFacets(4), 0x7FFFFFFFu);
    bytes.resize(bytes.size() - 20);
    const std::string liar = fixtures::writeFile("liar.stl", bytes);
    EXPECT_EQ(sampledFacets(liar, 2, spread), (std::vector<uint32_t>{0, 1}));
    EXPECT_DOUBLE_EQ(spread, 1.5);
}

struct TextCase {
    const char* name;
    std::string text;
};

// The same numbered facets as exporters write them, mends included.
std::vector<TextCase> numberedTexts(uint32_t count) {
    std::string upper = StlEncoder::ascii(numberedFacets(count));
    for (char& c : upper) c = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return {
        {"plain", StlEncoder::ascii(numberedFacets(count))},
        {"bom hex crlf", "\xEF\xBB\xBF" + StlEncoder::ascii(numberedFacets(count), "%a", "\r\n")},
        {"upper case", upper},
        {"zero normals cr", StlEncoder::ascii(numberedFacets(count, {0, 0, 0}), "%e", "\r")},
    };
}

TEST(SampledRead, AsciiFacetsComeFromAllOverTheText) {
    const uint32_t count = 5000;
    for (const TextCase& c : numberedTexts(count)) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.text.size(), StlModel::sampleWholeTextBytes(100));
        double spread = 0.0;
        const std::vector<uint32_t> facets =
            sampledFacets(fixtures::writeFile("text.stl", c.text), 100, spread);
        ASSERT_EQ(facets.size(), 100u);
        EXPECT_LT(facets.front(), count / 50);
        EXPECT_GT(facets.back(), count - count / 50);
        EXPECT_GT(spread, 25.0);
        EXPECT_LT(spread, 100.0);
        // Single facets, not runs of neighbours, at uneven steps: neither
        // falls into step with the rows of a regular mesh.
        std::set<uint32_t> steps;
        for (size_t k = 1; k < facets.size(); ++k) steps.insert(facets[k] - facets[k - 1]);
        EXPECT_EQ(steps.count(1), 0u);
        EXPECT_GT(steps.size(), 10u);
    }
}

// Facets padded to 2 KB each: too much text to be read whole for the
// triangles asked, yet fewer facets than asked, so every region of the text
// runs out before its share does. Taken in windows, the sample is then the
// whole read, bit for bit.
TEST(SampledRead, WindowsThatTakeEveryFacetGiveTheWholeRead) {
    const uint32_t count = 2000;
    const std::string padding(2000, ' ');
    for (const char* lineEnd : {"\n", "\r\n"}) {
        std::string text = StlEncoder::ascii(numberedFacets(count), "%.9g", lineEnd);
        for (size_t at = text.find("outer loop"); at != std::string::npos;
             at = text.find("outer loop", at + padding.size() + 10))
            text.insert(at, padding);
        ASSERT_GT(text.size(), StlModel::sampleWholeTextBytes(2 * count));
        const std::string path = fixtures::writeFile("padded.stl", text);
        StlModel whole, sample;
        double spread = 0.0;
        ASSERT_TRUE(whole.read(path.c_str()));
        ASSERT_TRUE(sample.readSample(path.c_str(), 2 * count, spread));
        EXPECT_EQ(whole.triangleCount(), count);
        EXPECT_EQ(ModelComparison::firstDifference(sample, whole), "");
        EXPECT_EQ(spread, 1.0);
    }
}

// Files up to maxTriangles are read whole, larger ones give the sample of
// sampledTriangles that a sample of that size gives.
TEST(SampledRead, ASmallerSampleStandsInOnlyForFilesTooLargeToReadWhole) {
    const std::string binary =
        fixtures::writeFile("binary.stl", StlEncoder::binary(numberedFacets(1000)));
    const std::string text = fixtures::writeFile("text.stl", numberedTexts(5000)[0].text);
    struct PortionCase {
        const char* name;
        const std::string& path;
        uint32_t maxTriangles;
        uint32_t sampledTriangles;
        uint32_t sameAsSampleOf;  // 0: the whole read
    };
    const PortionCase cases[] = {
        {"binary that fits", binary, 1000, 10, 0},
        {"binary too large", binary, 999, 10, 10},
        {"binary, sample above the limit", binary, 100, 500, 100},
        {"text that fits", text, 5000, 10, 0},
        {"text too large", text, 1000, 100, 100},
    };
    for (const PortionCase& c : cases) {
        SCOPED_TRACE(c.name);
        StlModel expected, sample;
        double expectedSpread = 1.0, spread = 0.0;
        if (c.sameAsSampleOf == 0) {
            ASSERT_TRUE(expected.read(c.path.c_str()));
        } else {
            ASSERT_TRUE(expected.readSample(c.path.c_str(), c.sameAsSampleOf, expectedSpread));
        }
        ASSERT_TRUE(sample.readSample(c.path.c_str(), c.maxTriangles, c.sampledTriangles, spread));
        EXPECT_EQ(ModelComparison::firstDifference(sample, expected), "");
        EXPECT_EQ(spread, expectedSpread);
    }
}

TEST(SampledRead, FailsAsTheWholeReadFails) {
    for (const std::string& path : {testing::TempDir() + "no-such.stl", testing::TempDir()}) {
        StlModel model;
        double spread = 0.0;
        EXPECT_FALSE(model.readSample(path.c_str(), 10, spread));
        EXPECT_EQ(model.getErrorMessage(), "Failed to open a STL file to read: " + path);
    }
}

}  // namespace

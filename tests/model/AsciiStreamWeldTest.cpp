// An ASCII file long enough is welded as it is parsed, block by block, its
// facets handed on from wherever the soup outgrows what it may hold. That
// weld must give the mesh of the whole soup bit for bit, whatever the facets
// do at the cuts: polygons and facets of one or two corners (fanned and
// dropped one facet at a time), a facet open across many blocks, a file that
// ends inside one, normals to be computed. Here it runs with small counts
// held against the model's own read of files too short to take that path.

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <stlmesh/StlModel.h>

#include "MeshGenerator.h"
#include "StlCorpus.h"
#include "StlEncoder.h"
#include "StlFixtures.h"
#include "StreamedAsciiWeld.h"

using stlmesh::Float3;
using stlmesh::StlModel;

namespace {

// Facets of one to six corners, many with a zero normal, one polygon of
// polygonCorners in the middle, and a last facet that the file's end closes.
std::string malformedAscii(uint64_t seed, size_t facetCount, size_t polygonCorners) {
    static const int cornerCounts[] = {1, 2, 3, 3, 3, 3, 4, 6};
    std::mt19937_64 random(seed);
    std::string text = "solid malformed\n";
    char line[96];
    const auto corner = [&] {
        std::snprintf(line, sizeof line, "vertex %d %d %d\n", int(random() % 40),
                      int(random() % 40), int(random() % 40));
        text += line;
    };
    for (size_t k = 0; k < facetCount; ++k) {
        std::snprintf(line, sizeof line, "facet normal %d 0 %d\nouter loop\n", int(random() % 2),
                      int(random() % 3));
        text += line;
        const size_t corners = k == facetCount / 2 ? polygonCorners : cornerCounts[random() % 8];
        for (size_t c = 0; c < corners; ++c) corner();
        text += "endloop\nendfacet\n";
    }
    text += "facet normal 0 0 1\nouter loop\n";
    for (int c = 0; c < 5; ++c) corner();
    return text;
}

struct StreamCase {
    CorpusFile file;
    size_t heldFacets;
};

void expectStreamedWeldEqualsTheWholeRead(const StreamCase& test) {
    const std::string path = fixtures::writeFile(test.file.name + ".stl", test.file.bytes);
    StlModel whole;
    if (!whole.read(path.c_str()) || !whole.fileFacts().ascii) return;
    EXPECT_EQ(streamedWeldDifference(path, test.heldFacets, whole), "")
        << test.file.name << " holding " << test.heldFacets;
}

TEST(AsciiStreamWeld, EverySmallAsciiFileWeldsAsTheWholeRead) {
    for (const std::vector<CorpusFile>& corpus :
         {generatedCorpus(), fixtureCorpus(), mendedCorpus()})
        for (const CorpusFile& file : corpus) expectStreamedWeldEqualsTheWholeRead({file, 0});
}

// Texts of many blocks, handed on from the first block and, where the first
// blocks hold lines without facets (so the text promises few), from a later
// one, with the facets held until then.
TEST(AsciiStreamWeld, LongTextsWeldAsTheWholeReadWhereverTheHandingOnStarts) {
    std::vector<Facet> undirected = MeshGenerator::torusOfAbout(60000);
    for (Facet& triangle : undirected) triangle.normal = Float3{0.0f, 0.0f, 0.0f};
    std::string lateFacets = "solid late\n";
    while (lateFacets.size() < (4 << 20)) lateFacets += "  a line that names nothing\n";
    lateFacets += malformedAscii(6, 60000, 5000).substr(sizeof("solid malformed"));
    const std::vector<CorpusFile> files = {
        {"stream_odd", StlEncoder::oddAscii(MeshGenerator::randomSoup(78, 60000), 78)},
        {"stream_state_churn", stateChurnAscii(16, 600000)},
        {"stream_zero_normals", StlEncoder::ascii(undirected, "%e")},
        {"stream_malformed", malformedAscii(5, 60000, 200000)},
        {"stream_late_facets", lateFacets},
    };
    for (const CorpusFile& file : files) {
        for (size_t held : {size_t(0), size_t(1000)})
            expectStreamedWeldEqualsTheWholeRead({file, held});
    }
}

}  // namespace

// The production reader and builds against the plainly written reference
// (ordered trees, one read per record, getline and atof), over a generated
// corpus and hand-made fixtures. Any difference in any bit fails.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <stlmesh/StlModel.h>

#include "MeshGenerator.h"
#include "ModelComparison.h"
#include "ReferenceStlModel.h"
#include "StlCorpus.h"
#include "StlEncoder.h"
#include "StlFixtures.h"

using stlmesh::Float3;
using stlmesh::StlModel;

namespace {

class FastReadDifferential : public testing::Test {
protected:
    // Reads the file both ways and compares everything; then smooths and
    // re-welds both, since those builds share the readers' scratch. NaNs that
    // smoothing sums produce may differ in payload (see ModelComparison).
    void expectSameEverywhere(const CorpusFile& file) {
        const std::string path = fixtures::writeFile(file.name + ".stl", file.bytes);
        StlModel model;
        ReferenceStlModel reference;
        ASSERT_EQ(model.read(path.c_str()), reference.read(path.c_str())) << file.name;
        EXPECT_EQ(ModelComparison::firstDifference(model, reference), "") << file.name << " read";
        for (float angle : {30.0f, 100.0f}) {
            model.buildSmoothedMesh(angle);
            reference.buildSmoothedMesh(angle);
            EXPECT_EQ(ModelComparison::firstDifference(model, reference, true), "")
                << file.name << " smoothed at " << angle;
        }
        model.buildIndexedMesh();
        reference.buildIndexedMesh();
        EXPECT_EQ(ModelComparison::firstDifference(model, reference, true), "")
            << file.name << " rewelded";
    }
};

TEST_F(FastReadDifferential, GeneratedCorpusReadsAndBuildsExactlyAsTheReference) {
    for (const CorpusFile& file : generatedCorpus()) expectSameEverywhere(file);
}

TEST_F(FastReadDifferential, FixturesReadAndBuildExactlyAsTheReference) {
    for (const CorpusFile& file : fixtureCorpus()) expectSameEverywhere(file);
    for (const CorpusFile& file : mendedCorpus()) expectSameEverywhere(file);
}

// Enough corners for the weld to use many buckets, chunks and threads, and
// enough text for the ASCII reader to split its block between threads.
TEST_F(FastReadDifferential, LargeMeshesReadExactlyAsTheReference) {
    const std::vector<Facet> random = MeshGenerator::randomSoup(77, 60000);
    expectSameEverywhere({"large_random", StlEncoder::binary(random)});
    expectSameEverywhere({"large_odd_ascii", StlEncoder::oddAscii(random, 77)});
    expectSameEverywhere(
        {"large_torus_ascii", StlEncoder::ascii(MeshGenerator::torusOfAbout(60000), "%e", "\r\n")});
    expectSameEverywhere({"large_state_churn_ascii", stateChurnAscii(15, 600000)});
    // Every normal to be computed, from corners spread over many threads.
    std::vector<Facet> undirected = MeshGenerator::torusOfAbout(60000);
    for (Facet& triangle : undirected) triangle.normal = Float3{0.0f, 0.0f, 0.0f};
    expectSameEverywhere({"large_zero_normals_ascii", StlEncoder::ascii(undirected, "%e")});
}

// A binary file too large to be read whole is read and welded in chunks; its
// mesh must be the exact weld of its soup, as the default build makes it,
// and every facet's normal must land in its own place, including those the
// read computes (one in a thousand here, in every chunk).
TEST_F(FastReadDifferential, ABinaryFileReadInChunksGivesTheExactWeldOfItsSoup) {
    std::vector<Facet> torus = MeshGenerator::torusOfAbout(1100000);
    std::vector<Float3> directed;
    for (size_t k = 0; k < torus.size(); ++k) {
        Facet& triangle = torus[k];
        if (k % 1000 == 7) triangle.normal = Float3{0.0f, 0.0f, 0.0f};
        directed.push_back(k % 1000 == 7
                               ? StlModel::computeFaceNormal(
                                     triangle.corners[0], triangle.corners[1], triangle.corners[2])
                               : triangle.normal);
    }
    StlModel model;
    ASSERT_TRUE(model.read(fixtures::writeFile("chunked.stl", StlEncoder::binary(torus)).c_str()));
    std::vector<float> positions, normals;
    std::vector<uint32_t> indices;
    for (size_t k = 0; k < torus.size(); ++k) {
        for (const Float3& corner : torus[k].corners) {
            positions.insert(positions.end(), {corner.x, corner.y, corner.z});
            normals.insert(normals.end(), {directed[k].x, directed[k].y, directed[k].z});
            indices.push_back(uint32_t(indices.size()));
        }
    }
    StlModel expected;
    expected.setMesh(positions.data(), uint32_t(indices.size()), normals.data(),
                     uint32_t(indices.size()), indices.data(), uint32_t(indices.size()));
    expected.buildIndexedMesh();
    ASSERT_EQ(model.vertexCount(), expected.vertexCount());
    ASSERT_EQ(model.indexCount(), expected.indexCount());
    EXPECT_EQ(0, std::memcmp(model.vertexData(), expected.vertexData(), model.vertexBytes()));
    EXPECT_EQ(0, std::memcmp(model.normalData(), expected.normalData(), model.normalBytes()));
    EXPECT_EQ(0, std::memcmp(model.indexData(), expected.indexData(), model.indexBytes()));
    EXPECT_EQ(0, std::memcmp(model.interleavedData(), expected.interleavedData(),
                             model.interleavedBytes()));
    EXPECT_EQ(model.bounds().toText(), expected.bounds().toText());
    ASSERT_EQ(model.getFaceNormals().size(), torus.size());
    size_t misplaced = 0;
    for (size_t k = 0; k < torus.size(); ++k)
        misplaced += !(model.getFaceNormals()[k] == directed[k]);
    EXPECT_EQ(misplaced, 0u);
}

// Hex floats are exact, so a text of tens of megabytes (read in several
// blocks, lines cut at block ends) must give the binary file's mesh.
TEST_F(FastReadDifferential, AsciiReadAcrossBlocksEqualsTheSameMeshInBinary) {
    const std::vector<Facet> torus = MeshGenerator::torusOfAbout(120000);
    StlModel ascii, binary;
    ASSERT_TRUE(ascii.read(
        fixtures::writeFile("blocks_ascii.stl", StlEncoder::ascii(torus, "%a", "\r\n")).c_str()));
    ASSERT_TRUE(binary.read(fixtures::writeFile("blocks.stl", StlEncoder::binary(torus)).c_str()));
    ASSERT_EQ(ascii.vertexCount(), binary.vertexCount());
    ASSERT_EQ(ascii.indexCount(), binary.indexCount());
    EXPECT_EQ(0, std::memcmp(ascii.vertexData(), binary.vertexData(), ascii.vertexBytes()));
    EXPECT_EQ(0, std::memcmp(ascii.normalData(), binary.normalData(), ascii.normalBytes()));
    EXPECT_EQ(0, std::memcmp(ascii.indexData(), binary.indexData(), ascii.indexBytes()));
}

}  // namespace

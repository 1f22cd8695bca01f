// A read by position against the read of the same file: the same corners at
// the same positions and the same face normals, numbered by position alone,
// and so the same health.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <stlmesh/MeshHealth.h>
#include <stlmesh/PositionMesh.h>
#include <stlmesh/StlModel.h>

#include "MeshGenerator.h"
#include "StlCorpus.h"
#include "StlEncoder.h"
#include "StlFixtures.h"

using stlmesh::checkMeshHealth;
using stlmesh::Float3;
using stlmesh::MeshHealth;
using stlmesh::PositionMesh;
using stlmesh::readPositionMesh;
using stlmesh::StlModel;

namespace {

struct Position {
    float x, y, z;
};

Position positionAt(const float* vertices, uint32_t vertex) {
    const float* p = vertices + 3 * size_t(vertex);
    return Position{p[0], p[1], p[2]};
}

bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Equal as the weld compares floats; a NaN only as the very same bits, since
// a corner with one is a vertex of its own in either read.
bool samePosition(const Position& a, const Position& b) {
    auto same = [](float u, float v) { return u == v || (std::isnan(u) && sameBits(u, v)); };
    return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z);
}

// The first corner at each corner's position, found plainly: a NaN position
// equals nothing, -0 equals +0.
std::vector<uint32_t> firstCornerAtPosition(const StlModel& model) {
    struct Bits {
        uint32_t words[3];
        bool operator==(const Bits& other) const {
            return std::memcmp(words, other.words, sizeof words) == 0;
        }
    };
    struct BitsHash {
        size_t operator()(const Bits& bits) const {
            return std::hash<uint64_t>()(uint64_t(bits.words[0]) << 32 ^ bits.words[1]) ^
                   bits.words[2];
        }
    };
    std::unordered_map<Bits, uint32_t, BitsHash> firstAt;
    std::vector<uint32_t> first(model.indexCount());
    for (uint32_t q = 0; q < model.indexCount(); ++q) {
        const Position p = positionAt(model.vertexData(), model.indexData()[q]);
        first[q] = q;
        if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) continue;
        const float folded[3] = {p.x + 0.0f, p.y + 0.0f, p.z + 0.0f};
        Bits bits;
        std::memcpy(bits.words, folded, sizeof folded);
        first[q] = firstAt.emplace(bits, q).first->second;
    }
    return first;
}

bool readByPosition(const std::string& path, PositionMesh& mesh) {
    std::string error;
    return readPositionMesh([&](StlModel& model) { return model.read(path.c_str()); }, mesh, error);
}

// The mesh read by position against the model: its corners lie where the
// model's do, two share an index exactly when they share a position, and
// everything else the read gives is the model's.
void expectTheModelByPosition(const std::string& path) {
    StlModel model;
    PositionMesh mesh;
    const bool read = model.read(path.c_str());
    ASSERT_EQ(readByPosition(path, mesh), read);
    if (!read) return;
    ASSERT_EQ(mesh.indices.size(), model.indexCount());
    ASSERT_EQ(mesh.faceNormals.size(), model.getFaceNormals().size());
    EXPECT_TRUE(std::equal(
        mesh.faceNormals.begin(), mesh.faceNormals.end(), model.getFaceNormals().begin(),
        [](const Float3& a, const Float3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }));
    EXPECT_EQ(mesh.facts.ascii, model.fileFacts().ascii);
    EXPECT_EQ(mesh.facts.sizeBytes, model.fileFacts().sizeBytes);
    EXPECT_EQ(mesh.facts.recordsPresent, model.fileFacts().recordsPresent);
    EXPECT_EQ(mesh.facts.malformedFacets, model.fileFacts().malformedFacets);
    EXPECT_EQ(mesh.facts.headerText, model.fileFacts().headerText);
    const std::vector<uint32_t> expectedFirst = firstCornerAtPosition(model);
    std::unordered_map<uint32_t, uint32_t> firstWithIndex;
    size_t misplaced = 0, misnumbered = 0;
    for (uint32_t q = 0; q < mesh.indices.size(); ++q) {
        ASSERT_LT(mesh.indices[q], mesh.vertexCount());
        misplaced += !samePosition(positionAt(mesh.vertices.data(), mesh.indices[q]),
                                   positionAt(model.vertexData(), model.indexData()[q]));
        misnumbered += firstWithIndex.emplace(mesh.indices[q], q).first->second != expectedFirst[q];
    }
    EXPECT_EQ(misplaced, 0u);
    EXPECT_EQ(misnumbered, 0u);

    MeshHealth fromModel, fromMesh;
    ASSERT_TRUE(checkMeshHealth(model, fromModel));
    ASSERT_TRUE(checkMeshHealth(std::move(mesh), fromMesh));
    EXPECT_EQ(0, std::memcmp(&fromMesh, &fromModel, sizeof fromMesh));
}

TEST(PositionMesh, EveryCorpusFileReadsAsTheModelByPosition) {
    for (const std::vector<CorpusFile>& corpus :
         {generatedCorpus(), fixtureCorpus(), mendedCorpus()}) {
        for (const CorpusFile& file : corpus) {
            SCOPED_TRACE(file.name);
            expectTheModelByPosition(fixtures::writeFile(file.name + ".stl", file.bytes));
        }
    }
}

// Too large to be read whole: the chunked weld keys normals too, and the
// corners are numbered by position after it.
TEST(PositionMesh, ABinaryFileReadInChunksReadsAsTheModelByPosition) {
    std::vector<Facet> torus = MeshGenerator::torusOfAbout(1100000);
    for (size_t k = 0; k < torus.size(); k += 997) torus[k].corners[1].x = -0.0f;
    expectTheModelByPosition(fixtures::writeFile("chunked.stl", StlEncoder::binary(torus)));
}

// A failed read leaves the mesh as it was and says why, as the model does.
TEST(PositionMesh, AFailedReadKeepsTheMeshAndGivesTheModelsReason) {
    PositionMesh mesh;
    mesh.indices = {0, 1, 2};
    std::string error;
    const std::string missing = fixtures::writeFile("gone.stl", "") + ".missing";
    EXPECT_FALSE(readPositionMesh([&](StlModel& model) { return model.read(missing.c_str()); },
                                  mesh, error));
    StlModel model;
    EXPECT_FALSE(model.read(missing.c_str()));
    EXPECT_EQ(error, model.errorText());
    EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 1, 2}));
}

}  // namespace

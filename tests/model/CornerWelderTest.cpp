#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BinaryStlLayout.h"
#include "CornerWelder.h"
#include "MeshGenerator.h"
#include "PositionKeyedCorners.h"
#include "RecordCorners.h"
#include "RecordStreamWelder.h"
#include "StlEncoder.h"

using stlmesh::CornerWelder;
using stlmesh::Float3;
using stlmesh::kBinaryRecordBytes;
using stlmesh::PositionKeyedCorners;
using stlmesh::RecordCorners;
using stlmesh::RecordStreamWelder;

namespace {

constexpr size_t kPayloadOffset = 84;

struct Welded {
    std::vector<uint32_t> representative;
    std::vector<float> vertices;
    std::vector<float> normals;
    std::vector<uint32_t> indices;
};

template <class Corners = RecordCorners>
Welded weldCorners(const Corners& corners, uint32_t cornerCount) {
    Welded welded;
    welded.representative.assign(cornerCount, ~0u);
    CornerWelder<Corners>::findRepresentatives(corners, cornerCount, welded.representative.data());
    CornerWelder<Corners>::emit(corners, cornerCount, welded.representative.data(), welded.vertices,
                                welded.normals, welded.indices);
    return welded;
}

Welded weldRecords(const std::string& file, uint32_t cornerCount) {
    return weldCorners(
        RecordCorners(reinterpret_cast<const unsigned char*>(file.data()) + kPayloadOffset),
        cornerCount);
}

bool floatsEqual(const Float3& a, const Float3& b) {
    return a == b;
}

// The definition itself: the lowest corner whose position and normal compare
// equal as floats, by looking at every earlier corner.
std::vector<uint32_t> representativesByDefinition(const std::vector<Facet>& soup) {
    auto position = [&](size_t q) { return soup[q / 3].corners[q % 3]; };
    auto normal = [&](size_t q) { return soup[q / 3].normal; };
    std::vector<uint32_t> representative(soup.size() * 3);
    for (size_t q = 0; q < representative.size(); ++q) {
        size_t p = 0;
        while (p < q &&
               !(floatsEqual(position(p), position(q)) && floatsEqual(normal(p), normal(q))))
            ++p;
        representative[q] = uint32_t(p);
    }
    return representative;
}

uint32_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// NaNs of the soups compare by their bits.
std::vector<uint32_t> bitsOf(const std::vector<float>& values) {
    std::vector<uint32_t> bits(values.size());
    std::transform(values.begin(), values.end(), bits.begin(),
                   [](float value) { return bitsOf(value); });
    return bits;
}

TEST(CornerWelder, RepresentativeIsTheLowestCornerWithEqualPositionAndNormal) {
    for (uint64_t seed = 1; seed <= 5; ++seed) {
        const std::vector<Facet> soup = MeshGenerator::randomSoup(seed, 1500);
        const Welded welded = weldRecords(StlEncoder::binary(soup), uint32_t(soup.size() * 3));
        EXPECT_EQ(welded.representative, representativesByDefinition(soup)) << "seed " << seed;
    }
}

// Enough corners for many buckets, chunks and threads; the oracle is a plain
// ordered map from the exact bits (with -0 as +0) to the first corner.
TEST(CornerWelder, BucketsAndThreadsDoNotChangeTheRepresentatives) {
    const std::vector<Facet> soup = MeshGenerator::randomSoup(99, 150000);
    const Welded welded = weldRecords(StlEncoder::binary(soup), uint32_t(soup.size() * 3));
    std::map<std::vector<uint32_t>, uint32_t> firstCorner;
    for (uint32_t q = 0; q < welded.representative.size(); ++q) {
        const Float3 position = soup[q / 3].corners[q % 3];
        const Float3 normal = soup[q / 3].normal;
        const float floats[] = {position.x, position.y, position.z, normal.x, normal.y, normal.z};
        std::vector<uint32_t> key;
        bool hasNaN = false;
        for (float f : floats) {
            hasNaN |= f != f;
            key.push_back(f == 0.0f ? 0u : bitsOf(f));
        }
        const uint32_t expected = hasNaN ? q : firstCorner.emplace(key, q).first->second;
        ASSERT_EQ(welded.representative[q], expected) << "corner " << q;
    }
}

// One facet met again and again among distinct ones, at gaps from the next
// record to far beyond any window the weld keeps in sight, growing and then
// shrinking, across many chunks: every copy's corners must point at the first
// copy's, whether the copy was found near by, through copies in between, or
// only by the buckets.
TEST(CornerWelder, AFacetMetAgainAtAnyDistanceWeldsToItsFirstCopy) {
    const Facet repeated{{0, 0, 1}, {{-1, -2, -3}, {-4, -5, -6}, {-7, -8, -9}}};
    std::vector<uint32_t> gaps;
    for (uint32_t gap = 1; gap <= (1u << 16); gap *= 2) gaps.insert(gaps.end(), {gap, gap + 1});
    gaps.insert(gaps.end(), gaps.rbegin(), gaps.rend());
    std::vector<Facet> soup = {repeated};
    for (uint32_t gap : gaps) {
        for (uint32_t k = 1; k < gap; ++k) {
            const float x = float(soup.size());
            soup.push_back(Facet{{0, 1, 0}, {{x, 0, 0}, {x, 1, 0}, {x, 0, 1}}});
        }
        soup.push_back(repeated);
    }
    const uint32_t cornerCount = uint32_t(soup.size() * 3);
    const Welded welded = weldRecords(StlEncoder::binary(soup), cornerCount);
    for (uint32_t q = 0; q < cornerCount; ++q) {
        const bool copy = soup[q / 3].corners[0] == repeated.corners[0];
        ASSERT_EQ(welded.representative[q], copy ? q % 3 : q) << "corner " << q;
    }
}

TEST(CornerWelder, EmitsVerticesInFirstUseOrderWithTheRepresentativesBits) {
    // Corner 3 equals corner 0 (only the sign of a zero differs), corner 4
    // equals corner 1, and the NaN position of corners 2 and 5 equals nothing.
    const float nan = std::nanf("");
    const std::vector<Facet> soup = {
        {{0, 0, 1}, {{-0.0f, 1, 2}, {3, 4, 5}, {nan, 0, 0}}},
        {{0, -0.0f, 1}, {{0.0f, 1, 2}, {3, 4, 5}, {nan, 0, 0}}},
    };
    const Welded welded = weldRecords(StlEncoder::binary(soup), 6);
    EXPECT_EQ(welded.indices, (std::vector<uint32_t>{0, 1, 2, 0, 1, 3}));
    ASSERT_EQ(welded.vertices.size(), 12u);
    EXPECT_EQ(bitsOf(welded.vertices[0]), bitsOf(-0.0f)) << "the first corner's bits are kept";
    EXPECT_EQ(bitsOf(welded.normals[1]), bitsOf(0.0f));
    EXPECT_TRUE(std::isnan(welded.vertices[9]));
}

namespace {

// byPosition: both welds by position alone, whatever the normals.
void expectChunkedWeldIsTheWholeWeld(const std::vector<Facet>& soup, bool byPosition) {
    const std::string file = StlEncoder::binary(soup);
    const uint32_t records = uint32_t(soup.size());
    const RecordCorners corners(reinterpret_cast<const unsigned char*>(file.data()) +
                                kPayloadOffset);
    const Welded whole =
        byPosition ? weldCorners(PositionKeyedCorners<RecordCorners>(corners), 3 * records)
                   : weldCorners(corners, 3 * records);
    std::vector<float> expected;
    for (size_t v = 0; v < whole.vertices.size() / 3; ++v) {
        expected.insert(expected.end(), whole.vertices.begin() + 3 * v,
                        whole.vertices.begin() + 3 * v + 3);
        expected.insert(expected.end(), whole.normals.begin() + 3 * v,
                        whole.normals.begin() + 3 * v + 3);
    }
    // By position, the chunk borders are those of the weld by normal too:
    // chunks of one and seven records, slow where threads are dear (Wine),
    // are left to that weld.
    const std::vector<uint32_t> chunks = byPosition
                                             ? std::vector<uint32_t>{1000u, 6667u, records}
                                             : std::vector<uint32_t>{1u, 7u, 1000u, 6667u, records};
    for (uint32_t chunk : chunks) {
        std::vector<uint32_t> indices;
        RecordStreamWelder welder(records, indices, byPosition);
        const auto* bytes = reinterpret_cast<const unsigned char*>(file.data()) + kPayloadOffset;
        for (uint32_t done = 0; done < records; done += chunk) {
            welder.weldRecords(bytes + size_t(done) * kBinaryRecordBytes,
                               std::min(chunk, records - done));
        }
        EXPECT_EQ(indices, whole.indices) << "chunks of " << chunk;
        ASSERT_EQ(6 * size_t(welder.vertexCount()), expected.size()) << "chunks of " << chunk;
        EXPECT_EQ(0,
                  std::memcmp(welder.interleavedVertices(), expected.data(), 4 * expected.size()))
            << "chunks of " << chunk;
    }
}

}  // namespace

// The chunked weld of big binary files must give the whole-file weld's mesh
// bit for bit, whatever the chunk sizes: shared positions, signed zeros and
// NaNs across chunk borders, and chunks of one record; and a torus, whose
// corners mostly meet their key again a few records on, within and across
// the windows a chunk is first welded in. The same by position alone, where
// corners split by their normals (NaN normals too) weld.
TEST(CornerWelder, WeldingRecordsInChunksGivesTheWholeFileWeld) {
    for (const std::vector<Facet>& soup :
         {MeshGenerator::randomSoup(42, 20000), MeshGenerator::torusOfAbout(30000)}) {
        for (const bool byPosition : {false, true}) {
            SCOPED_TRACE(std::to_string(soup.size()) + (byPosition ? " by position" : ""));
            expectChunkedWeldIsTheWholeWeld(soup, byPosition);
        }
    }
}

// The one-call weld takes the representatives' count from its last pass
// rather than counting again; the mesh must be the same, with the corners
// beyond the weldable ones as vertices of their own.
TEST(CornerWelder, WeldMakesTheMeshOfFindRepresentativesThenEmit) {
    const std::vector<Facet> soup = MeshGenerator::randomSoup(7, 60000);
    const std::string file = StlEncoder::binary(soup);
    const RecordCorners corners(reinterpret_cast<const unsigned char*>(file.data()) +
                                kPayloadOffset);
    for (uint32_t cornerCount : {0u, 2u, 3u, 5u, 100001u, uint32_t(3 * soup.size())}) {
        const uint32_t weldable = cornerCount - cornerCount % 3;
        Welded expected;
        expected.representative.resize(cornerCount);
        for (uint32_t q = weldable; q < cornerCount; ++q) expected.representative[q] = q;
        CornerWelder<RecordCorners>::findRepresentatives(corners, weldable,
                                                         expected.representative.data());
        CornerWelder<RecordCorners>::emit(corners, cornerCount, expected.representative.data(),
                                          expected.vertices, expected.normals, expected.indices);
        Welded welded;
        CornerWelder<RecordCorners>::weld(corners, cornerCount, weldable, welded.vertices,
                                          welded.normals, welded.indices);
        EXPECT_EQ(welded.indices, expected.indices) << cornerCount << " corners";
        EXPECT_EQ(bitsOf(welded.vertices), bitsOf(expected.vertices)) << cornerCount << " corners";
        EXPECT_EQ(bitsOf(welded.normals), bitsOf(expected.normals)) << cornerCount << " corners";
    }
}

TEST(CornerWelder, LeavesCornersBeyondTheWeldableOnesAlone) {
    const std::vector<Facet> soup(2, Facet{{0, 0, 1}, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}});
    const std::string file = StlEncoder::binary(soup);
    const RecordCorners corners(reinterpret_cast<const unsigned char*>(file.data()) +
                                kPayloadOffset);
    std::vector<uint32_t> representative = {7, 7, 7, 7, 4, 5};
    CornerWelder<RecordCorners>::findRepresentatives(corners, 4, representative.data());
    EXPECT_EQ(representative, (std::vector<uint32_t>{0, 0, 0, 0, 4, 5}));
}

}  // namespace

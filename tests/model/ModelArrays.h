/*
 * Copies a model's vertex, normal and index arrays into vectors and compares them float by float,
 * giving gtest results that carry their own failure text. The list functions share one raw copy,
 * and both the list comparison and the invariant check rest on the same bitwise float test. The
 * invariant check stops at the first broken rule, and its later steps rely on the earlier ones.
 */
#pragma once

// Views of a model's arrays as lists the tests can compare exactly.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

#include <stlmesh/StlModel.h>

namespace inspection {

inline std::vector<stlmesh::Float3> toFloat3s(const float* floats, uint32_t count) {
    std::vector<stlmesh::Float3> result(count);
    // The count is in triples, not floats. The guard keeps memcpy from being handed a null pointer
    // for an empty list, which is undefined even for zero bytes.
    if (count > 0) std::memcpy(result.data(), floats, count * sizeof(stlmesh::Float3));
    return result;
}

inline std::vector<stlmesh::Float3> vertexList(const stlmesh::StlModel& model) {
    return toFloat3s(model.vertexData(), model.vertexCount());
}

inline std::vector<stlmesh::Float3> normalList(const stlmesh::StlModel& model) {
    return toFloat3s(model.normalData(), model.normalCount());
}

inline std::vector<uint32_t> indexList(const stlmesh::StlModel& model) {
    return std::vector<uint32_t>(model.indexData(), model.indexData() + model.indexCount());
}

// Same bits, so -0 differs from +0; any NaN matches any NaN.
inline bool sameFloat(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline std::string describe(const std::vector<stlmesh::Float3>& list) {
    std::ostringstream text;
    // Streams print six significant digits by default, so lists that differ only in low bits can
    // look alike in the failure text.
    for (const stlmesh::Float3& v : list) text << "(" << v.x << ", " << v.y << ", " << v.z << ") ";
    return text.str();
}

inline testing::AssertionResult sameFloat3s(const std::vector<stlmesh::Float3>& actual,
                                            const std::vector<stlmesh::Float3>& expected) {
    bool same = actual.size() == expected.size();
    // Testing same first also keeps lists of different lengths from being indexed.
    for (size_t i = 0; same && i < actual.size(); ++i) {
        same = sameFloat(actual[i].x, expected[i].x) && sameFloat(actual[i].y, expected[i].y) &&
               sameFloat(actual[i].z, expected[i].z);
    }
    if (same) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "\n  actual:   " << describe(actual) << "\n  expected: " << describe(expected);
}

// Holds after every read and build: equal vertex and normal counts, indices
// naming vertices in order of first use, an interleaved array of both.
inline testing::AssertionResult meshInvariantsHold(const stlmesh::StlModel& model) {
    if (model.vertexCount() != model.normalCount()) {
        return testing::AssertionFailure() << "vertex and normal counts differ";
    }
    // The lowest index not seen yet: 0 1 2 2 1 3 passes and ends at 4, while 0 2 fails because 2
    // skips 1.
    uint32_t nextNew = 0;
    for (uint32_t index : indexList(model)) {
        if (index > nextNew)
            return testing::AssertionFailure() << "index " << index << " out of first-use order";
        if (index == nextNew) ++nextNew;
    }
    // Equality here also proves that every index is below the vertex count.
    if (nextNew != model.vertexCount()) {
        return testing::AssertionFailure() << "unused vertices: " << model.vertexCount() - nextNew;
    }
    if (model.stride() != 24 || model.interleavedBytes() != 2 * model.vertexBytes()) {
        return testing::AssertionFailure() << "interleaved array not built";
    }
    const float* interleaved = model.interleavedData();
    for (uint32_t k = 0; k < model.vertexCount(); ++k) {
        for (int i = 0; i < 3; ++i) {
            // Vertex 2 has its position at floats 12 to 14 and its normal at 15 to 17.
            if (!sameFloat(interleaved[6 * k + i], model.vertexData()[3 * k + i]) ||
                !sameFloat(interleaved[6 * k + 3 + i], model.normalData()[3 * k + i])) {
                return testing::AssertionFailure() << "interleaved vertex " << k << " differs";
            }
        }
    }
    return testing::AssertionSuccess();
}

}  // namespace inspection

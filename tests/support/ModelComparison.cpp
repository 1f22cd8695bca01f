/*
 * Finds the first place where a model departs from expected arrays and describes it as text. The
 * expected arrays go through StlModel::setMesh to obtain an interleaved array, a stride and a box
 * to hold the model against. The checks run in a fixed order, each only while no difference has
 * been found, so the text names the earliest one that fails. The overload for two models copies
 * one into a ReferenceStlModel and takes the same path.
 */
#include "ModelComparison.h"

#include <cstdint>
#include <cstring>
#include <vector>

using stlmesh::BoundingBox;
using stlmesh::StlModel;

namespace {

// Works on the bits without the sign: 0xFFC00000 becomes 0x7FC00000, above infinity's 0x7F800000,
// so it is a NaN, while either infinity equals the limit and is not.
bool isNaN(uint32_t bits) {
    return (bits & 0x7FFFFFFFu) > 0x7F800000u;
}

// The first index at which the two arrays differ in any bit, as text.
std::string firstDifferentBits(const char* name, const void* actual, size_t actualBytes,
                               const void* expected, size_t expectedBytes, bool anyNaNMatches) {
    // Sizes are compared first, so the loop never reads past the shorter array, and two empty
    // arrays match without a pointer being read.
    if (actualBytes != expectedBytes) {
        return std::string(name) + ": " + std::to_string(actualBytes) + " bytes instead of " +
               std::to_string(expectedBytes);
    }
    for (size_t word = 0; word < actualBytes / 4; ++word) {
        uint32_t a, e;
        std::memcpy(&a, static_cast<const char*>(actual) + 4 * word, 4);
        std::memcpy(&e, static_cast<const char*>(expected) + 4 * word, 4);
        if (a != e && !(anyNaNMatches && isNaN(a) && isNaN(e))) {
            // The index counts 32-bit words, not entries: vertices[7] is the y of vertex 2. The
            // bits are printed in decimal, so 1.0f shows as 1065353216.
            return std::string(name) + "[" + std::to_string(word) + "]: bits " + std::to_string(a) +
                   " instead of " + std::to_string(e);
        }
    }
    return "";
}

template <typename T>
std::string firstDifferentEntry(const char* name, const T* actual, size_t actualCount,
                                const std::vector<T>& expected, bool anyNaNMatches) {
    return firstDifferentBits(name, actual, actualCount * sizeof(T), expected.data(),
                              expected.size() * sizeof(T), anyNaNMatches);
}

}  // namespace

std::string ModelComparison::firstDifference(const StlModel& model,
                                             const ReferenceStlModel& reference,
                                             bool arithmeticNaNs) {
    const uint32_t vertexCount = uint32_t(reference.vertices.size() / 3);
    StlModel expected;
    expected.setMesh(reference.vertices.data(), vertexCount, reference.normals.data(),
                     uint32_t(reference.normals.size() / 3), reference.indices.data(),
                     uint32_t(reference.indices.size()));
    const std::vector<float> expectedInterleaved(
        expected.interleavedData(), expected.interleavedData() + expected.interleavedBytes() / 4);
    const BoundingBox& box = model.bounds();
    const BoundingBox& expectedBox = expected.bounds();
    std::string difference = firstDifferentEntry(
        "vertices", model.vertexData(), size_t(model.vertexCount()) * 3, reference.vertices, false);
    // Only the normals and the interleaved array may match NaN for NaN; positions, indices, facet
    // normals and the box stay exact even with arithmeticNaNs.
    if (difference.empty()) {
        difference =
            firstDifferentEntry("normals", model.normalData(), size_t(model.normalCount()) * 3,
                                reference.normals, arithmeticNaNs);
    }
    if (difference.empty()) {
        difference = firstDifferentEntry("indices", model.indexData(), model.indexCount(),
                                         reference.indices, false);
    }
    if (difference.empty()) {
        difference =
            firstDifferentEntry("faceNormals", model.getFaceNormals().data(),
                                model.getFaceNormals().size(), reference.faceNormals, false);
    }
    if (difference.empty() && model.interleavedBytes() > 0) {
        difference =
            firstDifferentEntry("interleaved", model.interleavedData(),
                                model.interleavedBytes() / 4, expectedInterleaved, arithmeticNaNs);
    }
    // An empty interleaved array is a difference only when the expected one holds data; two empty
    // ones agree.
    if (difference.empty() && model.interleavedBytes() == 0 && !expectedInterleaved.empty()) {
        difference = "interleaved: empty";
    }
    if (difference.empty() && model.stride() != expected.stride()) difference = "stride";
    if (difference.empty()) {
        difference =
            firstDifferentBits("box", &box, sizeof box, &expectedBox, sizeof expectedBox, false);
    }
    return difference;
}

// Only the mesh arrays and facet normals of expected are taken over; the interleaved array, stride
// and box are built anew from them, not read from expected.
std::string ModelComparison::firstDifference(const StlModel& model, const StlModel& expected) {
    ReferenceStlModel arrays;
    arrays.vertices.assign(expected.vertexData(),
                           expected.vertexData() + 3 * size_t(expected.vertexCount()));
    arrays.normals.assign(expected.normalData(),
                          expected.normalData() + 3 * size_t(expected.normalCount()));
    arrays.indices.assign(expected.indexData(), expected.indexData() + expected.indexCount());
    arrays.faceNormals = expected.getFaceNormals();
    return firstDifference(model, arrays);
}

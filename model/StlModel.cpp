#include "StlModel.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <iostream>
#include <iterator>

namespace {

template <typename T>
void releaseStorage(std::vector<T>& array) {
    std::vector<T>().swap(array);
}

}  // namespace

StlModel::StlModel() : errorMessage("No Error.") {}

void StlModel::clear() {
    boundingBox = BoundingBox();
    interleavedArrayStride = 0;
    releaseMeshArrays();
}

void StlModel::releaseMeshArrays() {
    releaseStorage(vertices);
    releaseStorage(normals);
    releaseStorage(indices);
    releaseStorage(faceNormals);
    releaseStorage(interleavedArray);
}

const float* StlModel::interleavedData() {
    if (interleavedArray.empty()) buildInterleavedArray();
    return interleavedArray.data();
}

Float3 StlModel::positionOf(uint32_t vertex) const {
    const size_t first = size_t(vertex) * 3;
    assert(first + 2 < vertices.size());
    return Float3{vertices[first], vertices[first + 1], vertices[first + 2]};
}

Float3 StlModel::normalOf(uint32_t vertex) const {
    const size_t first = size_t(vertex) * 3;
    assert(first + 2 < normals.size());
    return Float3{normals[first], normals[first + 1], normals[first + 2]};
}

void StlModel::buildIndexedMesh() {
    emptyScratch();
    collectCorners();
    weldExactNormals();
    emitWeldedArrays();
    buildInterleavedArray();
    emptyScratch();
}

void StlModel::emptyScratch() {
    releaseStorage(soupVertices);
    releaseStorage(soupNormals);
    cornersByPosition.clear();
    cornerWeldMap.clear();
}

// Every corner goes into the soup, but only the corners of whole triangles go
// into the position lookup: surplus corners never merge.
void StlModel::collectCorners() {
    const size_t cornerCount = indices.size();
    const size_t wholeTriangleCorners = cornerCount - cornerCount % 3;
    soupVertices.reserve(cornerCount);
    soupNormals.reserve(cornerCount);
    for (size_t corner = 0; corner < cornerCount; ++corner) {
        const Float3 position = positionOf(indices[corner]);
        soupVertices.push_back(position);
        if (corner < wholeTriangleCorners) cornersByPosition.emplace(position, uint32_t(corner));
        soupNormals.push_back(normalOf(indices[corner]));
    }
}

// A run ends at the first key that is not equal to its first key. Equal keys
// are adjacent in the order, and a key with a NaN equals nothing, so such a
// corner forms a run of its own.
std::vector<StlModel::PositionRun> StlModel::listDistinctPositions() const {
    std::vector<PositionRun> runs;
    auto entry = cornersByPosition.begin();
    while (entry != cornersByPosition.end()) {
        const auto first = entry;
        do {
            ++entry;
        } while (entry != cornersByPosition.end() && entry->first == first->first);
        runs.push_back(PositionRun{first, entry});
    }
    return runs;
}

void StlModel::mapEveryCornerToItself() {
    cornerWeldMap.clear();
    for (uint32_t corner = 0; corner < soupVertices.size(); ++corner) {
        cornerWeldMap.emplace_hint(cornerWeldMap.end(), corner, corner);
    }
}

void StlModel::weldExactNormals() {
    const std::vector<PositionRun> runs = listDistinctPositions();
    mapEveryCornerToItself();
    for (const PositionRun& run : runs) weldEqualNormalsAt(run);
}

// Compares every pair of corners at one position, so each corner ends up
// mapped to the lowest-numbered corner with an equal normal.
void StlModel::weldEqualNormalsAt(const PositionRun& run) {
    for (auto lower = run.first; lower != run.last; ++lower) {
        const uint32_t lowerCorner = lower->second;
        for (auto higher = std::next(lower); higher != run.last; ++higher) {
            const uint32_t higherCorner = higher->second;
            uint32_t& representative = cornerWeldMap[higherCorner];
            if (soupNormals[higherCorner] == soupNormals[lowerCorner] &&
                representative == higherCorner) {
                representative = lowerCorner;
            }
        }
    }
}

void StlModel::emitWeldedArrays() {
    vertices.clear();
    normals.clear();
    indices.clear();
    std::map<uint32_t, uint32_t> vertexOfCorner;
    for (const auto& [corner, representative] : cornerWeldMap) {
        if (representative == corner) {
            const Float3& position = soupVertices[corner];
            const Float3& normal = soupNormals[corner];
            vertices.insert(vertices.end(), {position.x, position.y, position.z});
            normals.insert(normals.end(), {normal.x, normal.y, normal.z});
            const uint32_t vertex = uint32_t(vertices.size() / 3 - 1);
            indices.push_back(vertex);
            vertexOfCorner.emplace(corner, vertex);
        } else {
            // A representative is a lower-numbered corner, so it was emitted.
            const auto emitted = vertexOfCorner.find(representative);
            assert(emitted != vertexOfCorner.end());
            indices.push_back(emitted->second);
        }
    }
}

void StlModel::buildInterleavedArray() {
    interleavedArrayStride = 24;
    interleavedArray.clear();
    // Normals as long as vertices is a precondition; never read past them.
    const size_t vertexFloats = std::min(vertices.size(), normals.size());
    for (size_t first = 0; first + 2 < vertexFloats; first += 3) {
        interleavedArray.insert(interleavedArray.end(),
                                {vertices[first], vertices[first + 1], vertices[first + 2],
                                 normals[first], normals[first + 1], normals[first + 2]});
    }
}

void StlModel::computeBoundingBox() {
    BoundingBox& box = boundingBox;
    box.minX = box.minY = box.minZ = FLT_MAX;
    box.maxX = box.maxY = box.maxZ = -FLT_MAX;
    for (size_t i = 0; i + 2 < vertices.size(); i += 3) {
        const float x = vertices[i], y = vertices[i + 1], z = vertices[i + 2];
        if (box.minX > x) box.minX = x;
        if (x > box.maxX) box.maxX = x;
        if (box.minY > y) box.minY = y;
        if (y > box.maxY) box.maxY = y;
        if (box.minZ > z) box.minZ = z;
        if (z > box.maxZ) box.maxZ = z;
    }
}

void StlModel::printSummary() const {
    std::cout << "===== StlModel =====\n"
              << "Triangle Count: " << triangleCount() << "\n"
              << "   Index Count: " << indexCount() << "\n"
              << "  Bounding Box: " << boundingBox.toText() << "\n"
              << "  Vertex Count: " << vertexCount() << "\n"
              << "  Normal Count: " << normalCount() << std::endl
              << std::endl;
}

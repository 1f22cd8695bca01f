#include "StlModel.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <iostream>

#include "CornerWelder.h"
#include "IndexedCorners.h"
#include "SoupCorners.h"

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

uint32_t StlModel::wholeTriangleCornerCount() const {
    return uint32_t(indices.size() - indices.size() % 3);
}

void StlModel::buildIndexedMesh() {
    emptyScratch();
    weldExactNormals();
    emitWeldedArrays();
    buildInterleavedArray();
    emptyScratch();
}

void StlModel::emptyScratch() {
    releaseStorage(soupVertices);
    releaseStorage(soupNormals);
    releaseStorage(firstCornerAtPosition);
    releaseStorage(cornerWeldMap);
}

// The soup is a copy of every corner, surplus corners included.
void StlModel::collectCorners() {
    const IndexedCorners corners(vertices.data(), normals.data(), indices.data());
    soupVertices.resize(indices.size());
    soupNormals.resize(indices.size());
    for (uint32_t corner = 0; corner < indices.size(); ++corner) {
        soupVertices[corner] = corners.position(corner);
        soupNormals[corner] = corners.normal(corner);
    }
}

// Only the corners of whole triangles take part: surplus corners never merge.
void StlModel::listDistinctPositions() {
    firstCornerAtPosition.resize(wholeTriangleCornerCount());
    CornerWelder<SoupCorners>::findRepresentatives(
        SoupCorners(soupVertices.data(), soupNormals.data()), wholeTriangleCornerCount(),
        firstCornerAtPosition.data());
}

void StlModel::mapEveryCornerToItself() {
    cornerWeldMap.resize(indices.size());
    for (uint32_t corner = 0; corner < cornerWeldMap.size(); ++corner)
        cornerWeldMap[corner] = corner;
}

// Equal position and equal normal in one key: every corner maps to the
// lowest-numbered corner that has both, as comparing every pair of corners
// at each position would give.
void StlModel::weldExactNormals() {
    mapEveryCornerToItself();
    CornerWelder<IndexedCorners>::findRepresentatives(
        IndexedCorners(vertices.data(), normals.data(), indices.data()), wholeTriangleCornerCount(),
        cornerWeldMap.data());
}

// From the soup when one was collected (the smoothing build has replaced its
// normals), otherwise from the corners as the arrays hold them.
void StlModel::emitWeldedArrays() {
    std::vector<float> weldedVertices, weldedNormals;
    std::vector<uint32_t> weldedIndices;
    const uint32_t cornerCount = uint32_t(indices.size());
    if (!soupVertices.empty()) {
        CornerWelder<SoupCorners>::emit(SoupCorners(soupVertices.data(), soupNormals.data()),
                                        cornerCount, cornerWeldMap.data(), weldedVertices,
                                        weldedNormals, weldedIndices);
    } else {
        CornerWelder<IndexedCorners>::emit(
            IndexedCorners(vertices.data(), normals.data(), indices.data()), cornerCount,
            cornerWeldMap.data(), weldedVertices, weldedNormals, weldedIndices);
    }
    vertices.swap(weldedVertices);
    normals.swap(weldedNormals);
    indices.swap(weldedIndices);
}

void StlModel::buildInterleavedArray() {
    interleavedArrayStride = 24;
    // Normals as long as vertices is a precondition; never read past them.
    const size_t vertexCount = std::min(vertices.size(), normals.size()) / 3;
    // Emptied first, so that growing never copies what the array held.
    interleavedArray.clear();
    interleavedArray.resize(6 * vertexCount);
    float* out = interleavedArray.data();
    for (size_t k = 0; k < vertexCount; ++k, out += 6) {
        std::memcpy(out, &vertices[3 * k], 3 * sizeof(float));
        std::memcpy(out + 3, &normals[3 * k], 3 * sizeof(float));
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

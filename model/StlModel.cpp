#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <iostream>
#include <new>
#include <stdexcept>

#include <stlmesh/HugePages.h>
#include <stlmesh/ParallelFor.h>
#include <stlmesh/StlModel.h>

#include "CornerWelder.h"
#include "IndexedCorners.h"
#include "SoupCorners.h"

namespace stlmesh {

namespace {

template <typename T>
void releaseStorage(std::vector<T>& array) {
    std::vector<T>().swap(array);
}

}  // namespace

// Six floats per vertex. Normals as long as vertices is a precondition; never
// read past them.
void StlModel::interleave(const std::vector<float>& vertices, const std::vector<float>& normals,
                          std::vector<float>& interleaved) {
    const size_t vertexCount = std::min(vertices.size(), normals.size()) / 3;
    // Emptied first where it grows, so that growing never copies what the
    // array held; one that shrinks is not filled with zeros to be
    // overwritten.
    if (interleaved.size() < 6 * vertexCount) interleaved.clear();
    interleaved.resize(6 * vertexCount);
    // On several threads: on one, the array of a 1M-triangle read took 4 ms
    // of its 62 ms.
    constexpr size_t kVerticesPerPiece = 1 << 16;
    parallelFor((vertexCount + kVerticesPerPiece - 1) / kVerticesPerPiece, [&](size_t piece) {
        const size_t last = std::min(vertexCount, (piece + 1) * kVerticesPerPiece);
        float* out = interleaved.data() + 6 * piece * kVerticesPerPiece;
        for (size_t k = piece * kVerticesPerPiece; k < last; ++k, out += 6) {
            std::memcpy(out, &vertices[3 * k], 3 * sizeof(float));
            std::memcpy(out + 3, &normals[3 * k], 3 * sizeof(float));
        }
    });
}

namespace {

// One infinite coordinate would put the centre at NaN and the camera at an
// infinite distance; the box follows the finite part of the mesh. Each axis
// on its own, so a vertex with one bad coordinate still counts on the others.
void includeInRange(float value, float& minimum, float& maximum) {
    if (!std::isfinite(value)) return;
    if (minimum > value) minimum = value;
    if (value > maximum) maximum = value;
}

// A piece's range, found as includeInRange finds it: its bounds are finite,
// or FLT_MAX and -FLT_MAX when the piece had no finite value, which then
// moves nothing.
void joinRange(float low, float high, float& minimum, float& maximum) {
    if (minimum > low) minimum = low;
    if (high > maximum) maximum = high;
}

}  // namespace

StlModel::StlModel() : errorMessage("No Error.") {}

void StlModel::clear() {
    boundingBox = BoundingBox();
    facts = StlFileFacts();
    interleavedArrayStride = 0;
    releaseMeshArrays();
}

void StlModel::releaseMeshArrays() {
    releaseStorage(vertices);
    releaseStorage(normals);
    releaseStorage(indices);
    releaseStorage(faceNormals);
    releaseStorage(facetColorArray);
    releaseStorage(interleavedArray);
}

void StlModel::takeMeshFrom(StlModel& loaded) {
    vertices.swap(loaded.vertices);
    normals.swap(loaded.normals);
    indices.swap(loaded.indices);
    faceNormals.swap(loaded.faceNormals);
    facetColorArray.swap(loaded.facetColorArray);
    interleavedArray.swap(loaded.interleavedArray);
    boundingBox = loaded.boundingBox;
    facts = loaded.facts;
    interleavedArrayStride = loaded.interleavedArrayStride;
    cornersWeldedByPosition = loaded.cornersWeldedByPosition;
}

uint32_t StlModel::wholeTriangleCornerCount() const {
    return uint32_t(indices.size() - indices.size() % 3);
}

void StlModel::buildIndexedMesh() {
    buildWithoutLoss([this] { weldExactNormals(); });
}

// The new arrays are all made before any is swapped in, so memory running
// out anywhere leaves the mesh as it was.
bool StlModel::buildWithoutLoss(const std::function<void()>& weld) {
    bool built = false;
    try {
        emptyScratch();
        weld();
        std::vector<float> weldedVertices, weldedNormals, weldedInterleaved;
        std::vector<uint32_t> weldedIndices;
        emitWeldedArrays(weldedVertices, weldedNormals, weldedIndices);
        interleave(weldedVertices, weldedNormals, weldedInterleaved);
        adoptArrays(weldedVertices, weldedNormals, weldedIndices, weldedInterleaved);
        built = true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    emptyScratch();
    return built;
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
void StlModel::emitWeldedArrays(std::vector<float>& weldedVertices,
                                std::vector<float>& weldedNormals,
                                std::vector<uint32_t>& weldedIndices) const {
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
}

// Swaps cannot fail: the mesh is either all the old arrays or all the new.
void StlModel::adoptArrays(std::vector<float>& newVertices, std::vector<float>& newNormals,
                           std::vector<uint32_t>& newIndices, std::vector<float>& newInterleaved) {
    vertices.swap(newVertices);
    normals.swap(newNormals);
    indices.swap(newIndices);
    interleavedArray.swap(newInterleaved);
    interleavedArrayStride = 24;
}

void StlModel::buildInterleavedArray() {
    interleavedArrayStride = 24;
    try {
        std::vector<float> built;
        interleave(vertices, normals, built);
        interleavedArray.swap(built);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
}

// In pieces on a few threads: a copy of this size is bound by memory, and
// one core does not saturate it. A read of positions only takes no normals.
void StlModel::splitInterleavedVertices(const float* interleaved, size_t vertexCount) {
    constexpr size_t kVerticesPerPiece = 1 << 16;
    const bool withNormals = !readsPositionsOnly;
    resizeOnHugePages(vertices, 3 * vertexCount);
    if (withNormals) resizeOnHugePages(normals, 3 * vertexCount);
    parallelFor((vertexCount + kVerticesPerPiece - 1) / kVerticesPerPiece, [&](size_t piece) {
        const size_t last = std::min(vertexCount, (piece + 1) * kVerticesPerPiece);
        for (size_t k = piece * kVerticesPerPiece; k < last; ++k) {
            std::memcpy(&vertices[3 * k], &interleaved[6 * k], 3 * sizeof(float));
            if (withNormals)
                std::memcpy(&normals[3 * k], &interleaved[6 * k + 3], 3 * sizeof(float));
        }
    });
}

// In place, reusing the memory the array holds (a reader's records): only
// for a model that is thrown away should memory run out. A read of positions
// only gives the records back and keeps no normals instead.
void StlModel::rebuildInterleavedArray() {
    if (readsPositionsOnly) {
        releaseStorage(normals);
        releaseStorage(interleavedArray);
        return;
    }
    interleavedArrayStride = 24;
    interleave(vertices, normals, interleavedArray);
}

// Over pieces in parallel, joined in order: each piece keeps the first of
// equal extremes (-0 before +0, say) as one pass in order would, so the box
// is the same bits.
void StlModel::computeBoundingBox() {
    constexpr size_t kVerticesPerPiece = 1 << 16;
    const size_t vertexCount = vertices.size() / 3;
    std::vector<BoundingBox> pieces((vertexCount + kVerticesPerPiece - 1) / kVerticesPerPiece);
    parallelFor(pieces.size(), [&](size_t piece) {
        BoundingBox& box = pieces[piece];
        box.minX = box.minY = box.minZ = FLT_MAX;
        box.maxX = box.maxY = box.maxZ = -FLT_MAX;
        const size_t last = std::min(vertexCount, (piece + 1) * kVerticesPerPiece);
        for (size_t k = piece * kVerticesPerPiece; k < last; ++k) {
            includeInRange(vertices[3 * k], box.minX, box.maxX);
            includeInRange(vertices[3 * k + 1], box.minY, box.maxY);
            includeInRange(vertices[3 * k + 2], box.minZ, box.maxZ);
        }
    });
    BoundingBox& box = boundingBox;
    box.minX = box.minY = box.minZ = FLT_MAX;
    box.maxX = box.maxY = box.maxZ = -FLT_MAX;
    for (const BoundingBox& piece : pieces) {
        joinRange(piece.minX, piece.maxX, box.minX, box.maxX);
        joinRange(piece.minY, piece.maxY, box.minY, box.maxY);
        joinRange(piece.minZ, piece.maxZ, box.minZ, box.maxZ);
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

}  // namespace stlmesh

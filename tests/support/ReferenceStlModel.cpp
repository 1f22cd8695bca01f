/*
 * Reads an STL file into a soup with three separate vertices per triangle, then welds corners into
 * an indexed mesh. read chooses between the text and the binary path; both append to the mesh
 * arrays and end in buildIndexedMesh, while buildSmoothedMesh works on whatever mesh the arrays
 * hold. Each build copies the corners to scratch, groups them by position, maps every corner to a
 * representative and writes the mesh arrays again from that map. The order matters: the position
 * groups are iterators into cornersByPosition, so it must stay unchanged until the welds are done.
 */
#include "ReferenceStlModel.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include <stlmesh/Float3Math.h>
#include <stlmesh/StlModel.h>

#include "StandardAtof.h"
#include "TokenScanner.h"

using stlmesh::add;
using stlmesh::dot;
using stlmesh::Float3;
using stlmesh::scaledToUnitLength;
using stlmesh::StlModel;
using stlmesh::TokenScanner;

namespace {

constexpr size_t kHeaderBytes = 80;
constexpr size_t kCountBytes = 4;
constexpr size_t kRecordBytes = 50;
constexpr size_t kRecordFloats = 12;
const float radiansPerDegree = 0.017453292f;

template <typename T>
void releaseStorage(std::vector<T>& array) {
    std::vector<T>().swap(array);
}

bool openForReading(std::ifstream& file, const std::string& path, std::ios::openmode mode) {
    std::error_code error;
    // A directory can open as a stream on some systems, so anything but a regular file is turned
    // away first.
    if (!std::filesystem::is_regular_file(path, error)) return false;
    file.open(path, mode);
    return file.is_open();
}

uint32_t littleEndianUint32(const unsigned char* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

float littleEndianFloat(const unsigned char* bytes) {
    const uint32_t bits = littleEndianUint32(bytes);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

uint64_t readRecordCount(std::ifstream& file) {
    unsigned char head[kHeaderBytes + kCountBytes];
    file.read(reinterpret_cast<char*>(head), sizeof head);
    if (file.gcount() != std::streamsize(sizeof head)) return 0;
    const uint32_t count = littleEndianUint32(head + kHeaderBytes);
    return count <= uint32_t(INT32_MAX) ? count : 0;
}

// Only whole records count: a 200-byte file has 116 bytes after the header and count, so 2. The
// read position is put back, so it makes no difference which of the two calls inside std::min in
// readBinary runs first.
uint64_t recordsPresent(std::ifstream& file) {
    const std::streampos here = file.tellg();
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(here);
    const std::streamoff recordBytes = size - std::streamoff(kHeaderBytes + kCountBytes);
    return recordBytes > 0 ? uint64_t(recordBytes) / kRecordBytes : 0;
}

// Lengths within a relative 1e-4 of one count as unit length.
Float3 unitDirection(const Float3& normal) {
    // The squared length moves twice as far as the length, hence 2e-4 for a tolerance of 1e-4.
    return std::fabs(dot(normal, normal) - 1.0f) <= 2e-4f ? normal : scaledToUnitLength(normal);
}

bool lacksDirection(const Float3& n) {
    return (n.x == 0 && n.y == 0 && n.z == 0) || !std::isfinite(n.x) || !std::isfinite(n.y) ||
           !std::isfinite(n.z);
}

std::string lowercase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return text;
}

// The whole file, and its lines split at LF, CR or CR LF.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            lines.push_back(line);
            line.clear();
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += text[i];
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string fileBytes(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A NaN is the quiet NaN of its sign: C libraries differ on the payload of
// "nan(...)", and the reader keeps none.
float parseFloat(const std::string& token) {
    // Exactly these two tokens give +0, so -0 loses its sign, which a bit-for-bit comparison would
    // notice.
    if (token == "0" || token == "-0") return 0.0f;
    const double value = standardAtof(token.c_str());
    if (std::isnan(value))
        return std::copysign(std::numeric_limits<float>::quiet_NaN(), float(value));
    return float(value);
}

}  // namespace

// Binary when the size is exactly that of the count's records; else ASCII
// when the first word after a byte-order mark and white space is "solid" in
// any case, its keywords in lowercase only when that "solid" is.
bool ReferenceStlModel::read(const char* path) {
    if (path == nullptr) return false;
    std::ifstream probe;
    if (!openForReading(probe, path, std::ios::in | std::ios::binary)) return false;
    probe.close();
    const std::string bytes = fileBytes(path);
    if (bytes.size() >= 84) {
        const uint64_t count =
            littleEndianUint32(reinterpret_cast<const unsigned char*>(&bytes[80]));
        // Tested before the word, since a binary header may itself begin with "solid". A count of
        // 2 needs 84 + 100 = 184 bytes; the 64-bit count keeps the product from wrapping.
        if (count > 0 && bytes.size() == 84 + 50 * count) return readBinary(path);
    }
    size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // A file of nothing but white space gives npos, and the minimum turns that into the size,
    // where substr returns an empty string instead of throwing.
    start = std::min(bytes.size(), bytes.find_first_not_of(" \t\n\r\v\f", start));
    const std::string word = bytes.substr(start, 5);
    if (bytes.compare(0, 5, "solid") == 0 || word == "solid") return readAscii(bytes, false);
    // The text is passed from the word on, so the line that readAscii drops is the "solid" line
    // and not a blank one before it.
    if (lowercase(word) == "solid") return readAscii(bytes.substr(start), true);
    return readBinary(path);
}

// With keywords in any case, the "solid" line is the name and not searched.
bool ReferenceStlModel::readAscii(const std::string& text, bool anyCase) {
    releaseMeshArrays();
    std::vector<std::string> lines = linesOf(text);
    if (anyCase && !lines.empty()) lines.erase(lines.begin());
    // Keywords are looked for in these; numbers are read from the lines as written.
    std::vector<std::string> searched = lines;
    if (anyCase) {
        for (std::string& line : searched) line = lowercase(line);
    }
    TokenScanner scanner;
    for (size_t at = 0; at < lines.size(); ++at) {
        if (searched[at].find("facet") == std::string::npos) continue;
        scanner.assign(lines[at], " \t");
        const std::vector<std::string> fields = scanner.tokens();
        Float3 facetNormal{0.0f, 0.0f, 0.0f};
        // The words count too, as in "facet normal 0 0 1", so the numbers are fields 2 to 4. With
        // fewer fields the zero normal stays, and readFacetBody computes one from the corners.
        if (fields.size() >= 5) {
            facetNormal =
                Float3{parseFloat(fields[2]), parseFloat(fields[3]), parseFloat(fields[4])};
        }
        // Moves at to the "endfacet" line, which also contains "facet"; the loop's own step then
        // passes it, so it does not start another facet.
        readFacetBody(lines, searched, at, scanner, facetNormal);
    }
    buildIndexedMesh();
    return true;
}

// Gathers the facet's corners and makes triangles of them: none of fewer
// than three, the fan (c0, ck, ck+1) of more. Each triangle takes the facet
// normal, computed from its own corners when the file's has no direction.
void ReferenceStlModel::readFacetBody(const std::vector<std::string>& lines,
                                      const std::vector<std::string>& searched, size_t& at,
                                      TokenScanner& scanner, Float3 facetNormal) {
    std::vector<Float3> corners;
    for (++at; at < lines.size(); ++at) {
        const std::string& line = searched[at];
        if (line.find("vertex") != std::string::npos) {
            scanner.assign(lines[at], " \t");
            const std::vector<std::string> fields = scanner.tokens();
            if (fields.size() < 4) continue;
            corners.push_back(
                {parseFloat(fields[1]), parseFloat(fields[2]), parseFloat(fields[3])});
        } else if (line.find("endfacet") != std::string::npos) {
            break;
        }
    }
    // Five corners give (c0, c1, c2), (c0, c2, c3) and (c0, c3, c4). Writing k + 1 < size rather
    // than k < size - 1 avoids the unsigned wrap when there are no corners.
    for (size_t k = 1; k + 1 < corners.size(); ++k) {
        const Float3 triangle[3] = {corners[0], corners[k], corners[k + 1]};
        const Float3 normal =
            lacksDirection(facetNormal)
                ? StlModel::computeFaceNormal(triangle[0], triangle[1], triangle[2])
                : facetNormal;
        faceNormals.push_back(normal);
        for (const Float3& corner : triangle) {
            vertices.insert(vertices.end(), {corner.x, corner.y, corner.z});
            normals.insert(normals.end(), {normal.x, normal.y, normal.z});
            indices.push_back(uint32_t(indices.size()));
        }
    }
}

bool ReferenceStlModel::readBinary(const char* path) {
    std::ifstream file;
    if (!openForReading(file, path, std::ios::in | std::ios::binary)) return false;
    releaseMeshArrays();
    // The smaller of the stated and the present count, so a file cut short still yields its whole
    // records and too large a count does not make the loop run on.
    const uint64_t recordCount = std::min(readRecordCount(file), recordsPresent(file));
    unsigned char record[kRecordBytes];
    for (uint64_t k = 0; k < recordCount; ++k) {
        file.read(reinterpret_cast<char*>(record), sizeof record);
        if (file.gcount() != std::streamsize(sizeof record)) break;
        float f[kRecordFloats];
        for (size_t i = 0; i < kRecordFloats; ++i) f[i] = littleEndianFloat(record + 4 * i);
        Float3 normal{f[0], f[1], f[2]};
        if (lacksDirection(normal)) {
            normal = StlModel::computeFaceNormal({f[3], f[4], f[5]}, {f[6], f[7], f[8]},
                                                 {f[9], f[10], f[11]});
        }
        faceNormals.push_back(normal);
        vertices.insert(vertices.end(), f + 3, f + kRecordFloats);
        for (int corner = 0; corner < 3; ++corner) {
            normals.insert(normals.end(), {normal.x, normal.y, normal.z});
            indices.push_back(uint32_t(indices.size()));
        }
    }
    buildIndexedMesh();
    return true;
}

void ReferenceStlModel::releaseMeshArrays() {
    releaseStorage(vertices);
    releaseStorage(normals);
    releaseStorage(indices);
    releaseStorage(faceNormals);
}

Float3 ReferenceStlModel::positionOf(uint32_t vertex) const {
    const size_t first = size_t(vertex) * 3;
    assert(first + 2 < vertices.size());
    return Float3{vertices[first], vertices[first + 1], vertices[first + 2]};
}

Float3 ReferenceStlModel::normalOf(uint32_t vertex) const {
    const size_t first = size_t(vertex) * 3;
    assert(first + 2 < normals.size());
    return Float3{normals[first], normals[first + 1], normals[first + 2]};
}

void ReferenceStlModel::buildIndexedMesh() {
    emptyScratch();
    collectCorners();
    const std::vector<PositionRun> runs = listDistinctPositions();
    mapEveryCornerToItself();
    for (const PositionRun& run : runs) weldEqualNormalsAt(run);
    emitWeldedArrays();
    emptyScratch();
}

// Takes the angle in degrees. A weld keeps one index per corner in the original order, so
// faceNormals[t] still belongs to triangle t and the mesh can be smoothed again at another angle.
// buildIndexedMesh does not undo this: it welds the normals it finds.
void ReferenceStlModel::buildSmoothedMesh(float smoothingAngle) {
    emptyScratch();
    collectCorners();
    takeFacetNormals();
    const std::vector<PositionRun> runs = listDistinctPositions();
    mapEveryCornerToItself();
    const float cosLimit = float(std::cos(double(smoothingAngle * radiansPerDegree)));
    for (const PositionRun& run : runs) weldNearSeedAt(run, cosLimit);
    emitWeldedArrays();
    emptyScratch();
}

void ReferenceStlModel::emptyScratch() {
    releaseStorage(soupVertices);
    releaseStorage(soupNormals);
    cornersByPosition.clear();
    cornerWeldMap.clear();
}

void ReferenceStlModel::collectCorners() {
    const size_t cornerCount = indices.size();
    // With 7 indices this is 6: corner 6 goes to the soup but not into the multimap, so no run
    // holds it and it keeps its own vertex.
    const size_t wholeTriangleCorners = cornerCount - cornerCount % 3;
    for (size_t corner = 0; corner < cornerCount; ++corner) {
        const Float3 position = positionOf(indices[corner]);
        soupVertices.push_back(position);
        // Equal keys stay in order of insertion in a multimap, so each run lists its corners in
        // ascending order; both welds rely on the first being the lowest.
        if (corner < wholeTriangleCorners) cornersByPosition.emplace(position, uint32_t(corner));
        soupNormals.push_back(normalOf(indices[corner]));
    }
}

std::vector<ReferenceStlModel::PositionRun> ReferenceStlModel::listDistinctPositions() const {
    std::vector<PositionRun> runs;
    auto entry = cornersByPosition.begin();
    while (entry != cornersByPosition.end()) {
        const auto first = entry;
        // Steps before it compares, so each run holds at least one corner and the loop moves on
        // even if a position does not equal itself, as a NaN would not.
        do {
            ++entry;
        } while (entry != cornersByPosition.end() && entry->first == first->first);
        runs.push_back(PositionRun{first, entry});
    }
    return runs;
}

void ReferenceStlModel::mapEveryCornerToItself() {
    for (uint32_t corner = 0; corner < soupVertices.size(); ++corner) {
        cornerWeldMap.emplace_hint(cornerWeldMap.end(), corner, corner);
    }
}

void ReferenceStlModel::weldEqualNormalsAt(const PositionRun& run) {
    for (auto lower = run.first; lower != run.last; ++lower) {
        const uint32_t lowerCorner = lower->second;
        for (auto higher = std::next(lower); higher != run.last; ++higher) {
            const uint32_t higherCorner = higher->second;
            uint32_t& representative = cornerWeldMap[higherCorner];
            // The second test lets the lowest match win. With corners 2, 5 and 9 alike, 5 and 9 go
            // to 2 in the first pass; without the test the next pass would move 9 to 5, which has
            // no vertex for emitWeldedArrays to find.
            if (soupNormals[higherCorner] == soupNormals[lowerCorner] &&
                representative == higherCorner) {
                representative = lowerCorner;
            }
        }
    }
}

void ReferenceStlModel::weldNearSeedAt(const PositionRun& run, float cosLimit) {
    const uint32_t seed = run.first->second;
    const Float3 seedNormal = soupNormals[seed];
    Float3 sum = seedNormal;
    for (auto entry = std::next(run.first); entry != run.last; ++entry) {
        const uint32_t corner = entry->second;
        const Float3& normal = soupNormals[corner];
        // Corners are measured against the seed, not the running sum, so the order of the run does
        // not decide which of them join. A NaN fails the comparison, and a corner that fails keeps
        // its own vertex.
        if (dot(unitDirection(normal), unitDirection(seedNormal)) > cosLimit) {
            cornerWeldMap[corner] = seed;
            sum = add(sum, normal);
        }
    }
    // Done even when no corner joined, so the seed's normal is rescaled in every run, while
    // corners left out keep theirs unchanged.
    soupNormals[seed] = scaledToUnitLength(sum);
}

// Triangle t takes faceNormals[t]; a whole triangle beyond them takes the
// geometric normal of its corners; surplus corners keep theirs.
void ReferenceStlModel::takeFacetNormals() {
    const size_t cornerCount = soupNormals.size();
    // With four facet normals and 17 corners, 12 are covered, corners 12 to 14 get a computed
    // normal, and 15 and 16 are left alone. The minimum guards against more facet normals than
    // triangles.
    const size_t covered = std::min(cornerCount, faceNormals.size() * 3);
    for (size_t q = 0; q < covered; ++q) soupNormals[q] = faceNormals[q / 3];
    for (size_t q = covered; q + 2 < cornerCount; q += 3) {
        const Float3 normal =
            StlModel::computeFaceNormal(soupVertices[q], soupVertices[q + 1], soupVertices[q + 2]);
        std::fill_n(soupNormals.begin() + std::ptrdiff_t(q), 3, normal);
    }
}

// Walks the corners in ascending order, and a representative is lower than the corners welded to
// it, so its vertex exists by the time it is looked up. With 3 mapped to 0 and 5 to 2 among six
// corners, the vertices come from 0, 1, 2 and 4, and the indices are 0 1 2 0 3 2.
void ReferenceStlModel::emitWeldedArrays() {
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
            indices.push_back(vertexOfCorner.find(representative)->second);
        }
    }
}

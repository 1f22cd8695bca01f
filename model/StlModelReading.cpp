#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "StlModel.h"
#include "TokenScanner.h"

namespace {

constexpr size_t kHeaderBytes = 80;
constexpr size_t kCountBytes = 4;
constexpr size_t kRecordBytes = 50;
constexpr size_t kRecordFloats = 12;

// Opens a file the way the readers do. Only a regular file counts as opening:
// a directory opens on POSIX but holds no bytes, and a device or pipe can
// deliver bytes without end.
bool openForReading(std::ifstream& file, const std::string& path, std::ios::openmode mode) {
    std::error_code error;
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

// Skips the header and returns the count, or 0 when it was not read in full
// or has the top bit set (the format's count is signed).
uint64_t readRecordCount(std::ifstream& file) {
    unsigned char head[kHeaderBytes + kCountBytes];
    file.read(reinterpret_cast<char*>(head), sizeof head);
    if (file.gcount() != std::streamsize(sizeof head)) return 0;
    const uint32_t count = littleEndianUint32(head + kHeaderBytes);
    return count <= uint32_t(INT32_MAX) ? count : 0;
}

// Whole records between the count and the end of the file; 0 when the size
// cannot be told. Bounds the reading and every reservation by what the file
// really holds.
uint64_t recordsPresent(std::ifstream& file) {
    const std::streampos here = file.tellg();
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(here);
    const std::streamoff recordBytes = size - std::streamoff(kHeaderBytes + kCountBytes);
    return recordBytes > 0 ? uint64_t(recordBytes) / kRecordBytes : 0;
}

}  // namespace

bool StlModel::read(const char* path) {
    if (path == nullptr) {
        errorMessage = "File name is not defined.";
        return false;
    }
    const std::string fullPath(path);
    const size_t separator = fullPath.find_last_of("/\\");
    filePath = separator == std::string::npos ? std::string() : fullPath.substr(0, separator + 1);
    fileName = separator == std::string::npos ? fullPath : fullPath.substr(separator + 1);

    const std::string joinedPath = filePath + fileName;
    std::ifstream probe;
    if (!openForReading(probe, joinedPath, std::ios::in)) {
        errorMessage = "Failed to open a STL file to read: " + joinedPath;
        return false;
    }
    char head[5];
    probe.read(head, sizeof head);
    const bool isAscii = probe.gcount() == 5 && std::memcmp(head, "solid", 5) == 0;
    probe.close();
    return isAscii ? readAscii(path) : readBinary(path);
}

bool StlModel::readAscii(const char* path) {
    std::ifstream file;
    if (!openForReading(file, path, std::ios::in)) {
        errorMessage = "Failed to open a STL ASCII file to read.";
        return false;
    }
    releaseMeshArrays();
    TokenScanner scanner;
    std::string line;
    while (std::getline(file, line)) {
        if (line.find("facet") == std::string::npos) continue;
        scanner.assign(line, " ");
        const std::vector<std::string> fields = scanner.tokens();
        Float3 facetNormal{0.0f, 0.0f, 1.0f};
        if (fields.size() >= 5) {
            facetNormal =
                Float3{parseFloat(fields[2]), parseFloat(fields[3]), parseFloat(fields[4])};
        }
        faceNormals.push_back(facetNormal);
        readFacetBody(file, scanner, facetNormal);
    }
    file.close();
    buildAfterRead();
    return true;
}

// Reads up to and including the facet's "endfacet" line, or to the end of the
// file. The running corner number is the number of corners read so far.
void StlModel::readFacetBody(std::istream& file, TokenScanner& scanner, const Float3& facetNormal) {
    std::string line;
    while (std::getline(file, line)) {
        if (line.find("vertex") != std::string::npos) {
            scanner.assign(line, " ");
            const std::vector<std::string> fields = scanner.tokens();
            if (fields.size() < 4) continue;
            vertices.insert(vertices.end(),
                            {parseFloat(fields[1]), parseFloat(fields[2]), parseFloat(fields[3])});
            normals.insert(normals.end(), {facetNormal.x, facetNormal.y, facetNormal.z});
            indices.push_back(uint32_t(indices.size()));
        } else if (line.find("endfacet") != std::string::npos) {
            return;
        }
    }
}

bool StlModel::readBinary(const char* path) {
    std::ifstream file;
    if (!openForReading(file, path, std::ios::in | std::ios::binary)) {
        errorMessage = "Failed to open a STL binary file to read.";
        return false;
    }
    releaseMeshArrays();
    // Never trust the count: read and reserve only what the file holds.
    const uint64_t recordCount = std::min(readRecordCount(file), recordsPresent(file));
    faceNormals.reserve(recordCount);
    vertices.reserve(recordCount * 9);
    normals.reserve(recordCount * 9);
    indices.reserve(recordCount * 3);
    unsigned char record[kRecordBytes];
    for (uint64_t k = 0; k < recordCount; ++k) {
        file.read(reinterpret_cast<char*>(record), sizeof record);
        if (file.gcount() != std::streamsize(sizeof record)) break;
        appendBinaryRecord(record);
    }
    file.close();
    buildAfterRead();
    return true;
}

void StlModel::appendBinaryRecord(const unsigned char* record) {
    float f[kRecordFloats];
    for (size_t i = 0; i < kRecordFloats; ++i) f[i] = littleEndianFloat(record + 4 * i);
    faceNormals.push_back(Float3{f[0], f[1], f[2]});
    vertices.insert(vertices.end(), f + 3, f + kRecordFloats);
    for (int corner = 0; corner < 3; ++corner) {
        normals.insert(normals.end(), {f[0], f[1], f[2]});
        indices.push_back(uint32_t(indices.size()));
    }
}

void StlModel::buildAfterRead() {
    buildIndexedMesh();
    buildInterleavedArray();
    computeBoundingBox();
}

float StlModel::parseFloat(const std::string& token) {
    if (token == "0" || token == "-0") return 0.0f;
    return float(std::atof(token.c_str()));
}
